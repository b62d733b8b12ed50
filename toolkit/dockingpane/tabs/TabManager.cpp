/*
 * Runs a strip of tabs: it owns the tabs and their navigate buttons, tracks which tab is selected,
 * highlighted or pressed, and turns mouse and keyboard input into clicks. The tabs hold their own
 * caption, colour and rectangle but hand most changes to the manager, which lays the strip out
 * again through Reposition. Sizes and behaviour flags come from the paint manager. Changes to the
 * tab list must end in OnItemsChanged, which renumbers the tabs. Mouse presses run in local
 * message loops, during which a host may remove tabs, so pointers are checked with holds before
 * they are used again.
 */
#include "toolkit/dockingpane/tabs/TabManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>
#include <cstring>

namespace VNT {

using win::CCmdTarget;
IMPLEMENT_DYNAMIC(CSTKTabManagerItem, CCmdTarget)

namespace {

using namespace win;

// The right and bottom edges are outside, so a point on the border of two adjoining tabs belongs
// to just one of them, and an empty rectangle contains no point.
bool tabmgrContains(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

bool tabmgrEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

// The casts to short keep the sign: 0xFFFF becomes -1. With the mouse captured, positions left of
// or above the window do arrive as negative numbers.
POINT tabmgrPoint(LPARAM l) { return POINT{static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF)}; }

// The eight automatic tab colours, by code 0x1000000 + i.
const COLORREF kTabAutoColors[8] = {
    RGB(138, 168, 228), RGB(255, 219, 117), RGB(189, 205, 159), RGB(240, 158, 159),
    RGB(186, 166, 225), RGB(154, 191, 180), RGB(247, 182, 131), RGB(216, 171, 192),
};
// RGB gives at most 0xFFFFFF, so codes from 0x1000000 up cannot be mistaken for a real colour.
constexpr COLORREF kTabAutoColorBase = 0x1000000;

// The common end of the three modal loops: a message that ends the loop,
// one that is swallowed, or one to dispatch.
enum class TabLoopStep { Dispatch, Swallow, EndCancel, EndAccept, Move };

// The caller chooses what releasing the left button means: TrackClick takes it as acceptance,
// while ReOrder only needs it to end the loop. Keys other than Escape are swallowed, so they do
// not reach the window during a drag.
TabLoopStep tabmgrClassify(const MSG& msg, bool lbuttonUpAccepts) {
    switch (msg.message) {
    case WM_CANCELMODE:
    case WM_RBUTTONDOWN: return TabLoopStep::EndCancel;
    case WM_LBUTTONUP: return lbuttonUpAccepts ? TabLoopStep::EndAccept : TabLoopStep::EndCancel;
    case WM_KEYDOWN: return msg.wParam == VK_ESCAPE ? TabLoopStep::EndCancel : TabLoopStep::Swallow;
    case WM_MOUSEMOVE: return TabLoopStep::Move;
    default: return TabLoopStep::Dispatch;
    }
}

// The next message of a loop that holds the mouse for hwnd; false (after
// dispatching the message that showed it) once the capture is lost.
bool tabmgrNextMessage(HWND hwnd, MSG& msg) {
    if (GetCapture() != hwnd)
        return false;
    // GetMessage returns 0 for WM_QUIT. The quit is posted again with its exit code because this
    // inner loop has consumed it and the application's main loop still has to see it.
    if (!GetMessage(&msg, nullptr, 0, 0)) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    // The capture can move while GetMessage waits. The message in hand is already off the queue,
    // so it is dispatched here or it would be lost.
    if (GetCapture() != hwnd) {
        DispatchMessage(&msg);
        return false;
    }
    return true;
}

}  // namespace

// ---- items ----

CSTKTabManagerItem::~CSTKTabManagerItem() { OnRemoved(); }

// The same guard as in the other setters: an unchanged value costs no new layout.
void CSTKTabManagerItem::SetVisible(BOOL visible) {
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    Reposition();
}

// Runs when the tab leaves its manager and again from the destructor. Clearing the list makes the
// second call find nothing to delete.
void CSTKTabManagerItem::OnRemoved() {
    for (CSTKTabManagerNavigateButton* button : m_arrNavigateButtons)
        delete button;
    m_arrNavigateButtons.clear();
}

void CSTKTabManagerItem::SetCaption(const char* caption) {
    const CString text(caption);
    if (text.str() == m_strCaption.str())
        return;
    m_strCaption = text;
    Reposition();
}

// A tab that belongs to a manager lets the manager answer; a detached one falls back to its own
// text.
CString CSTKTabManagerItem::GetCaption() const {
    return m_pTabManager ? m_pTabManager->GetItemCaption(this) : m_strCaption;
}

// Colour does not affect size, so repainting the tab's rectangle is enough and no layout is
// needed. The value may be an automatic colour code, which GetColor resolves.
void CSTKTabManagerItem::SetColor(COLORREF color) {
    m_clrItem = color;
    if (m_pTabManager)
        m_pTabManager->RedrawControl(&m_rcItem, FALSE);
}

COLORREF CSTKTabManagerItem::GetColor() const { return m_pTabManager ? m_pTabManager->GetItemColor(this) : m_clrItem; }

void CSTKTabManagerItem::SetEnabled(BOOL enabled) {
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    Reposition();
}

// These states are kept as pointers in the manager, so at most one tab can have each of them, and
// a detached tab answers no to all three.
BOOL CSTKTabManagerItem::IsSelected() const { return m_pTabManager && m_pTabManager->GetSelectedItem() == this; }
BOOL CSTKTabManagerItem::IsHighlighted() const { return m_pTabManager && m_pTabManager->GetHighlightedItem() == this; }
BOOL CSTKTabManagerItem::IsPressed() const { return m_pTabManager && m_pTabManager->GetPressedItem() == this; }

// Goes straight to OnItemClick, without the OnBeforeItemClick question that ClickItem and
// PerformClick ask first.
void CSTKTabManagerItem::Select() {
    if (m_pTabManager)
        m_pTabManager->OnItemClick(this);
}

// DeleteItem gives up the manager's reference, so this object may be gone when the call returns
// unless the caller holds a reference of its own.
void CSTKTabManagerItem::Remove() {
    if (m_pTabManager)
        m_pTabManager->DeleteItem(m_nIndex);
}

void CSTKTabManagerItem::Reposition() {
    if (m_pTabManager)
        m_pTabManager->Reposition();
}

// The buttons are placed relative to the tab, so their old rectangles are emptied. An empty
// rectangle is never hit, which keeps a button unreachable until it is given a new place.
void CSTKTabManagerItem::SetRect(const RECT& rect) {
    m_rcItem = rect;
    for (CSTKTabManagerNavigateButton* button : m_arrNavigateButtons)
        button->SetRect(0, 0, 0, 0);
}

// The order sets the precedence: a disabled tab shows the disabled image whatever else holds, and
// a selected tab under the mouse shows the hot image, not the checked one.
int CSTKTabManagerItem::chosenImageState() const {
    if (!m_bEnabled)
        return stkImageDisabled;
    if (IsHighlighted())
        return stkImageHot;
    if (IsSelected())
        return stkImageChecked;
    return stkImageNormal;
}

void CSTKTabManagerItem::DrawImage(CDC* dc, RECT rect, CSTKImageManagerIcon* icon) {
    if (!icon || !dc)
        return;
    CSTKTabPaintManager* painter = m_pTabManager ? m_pTabManager->GetPaintManager() : nullptr;
    const int position = m_pTabManager ? m_pTabManager->GetPosition() : 0;
    // Turning works only on a square, since the same n by n bitmaps serve both directions. With a
    // 16 by 20 rectangle, or if the bitmaps cannot be made, the icon is drawn upright below.
    if (painter && painter->m_bRotateImageOnVerticalDraw && (position == 1 || position == 3) &&
        rect.right - rect.left == rect.bottom - rect.top && drawRotatedImage(dc, rect, icon))
        return;
    icon->DrawImage(*dc, POINT{rect.left, rect.top}, icon->GetImage(chosenImageState()),
                    SIZE{rect.right - rect.left, rect.bottom - rect.top});
}

// The background under the rectangle is turned a quarter turn
// anticlockwise, the icon drawn upright on it, and the whole turned back,
// so the background ends where it started and the icon shows turned
// clockwise.
BOOL CSTKTabManagerItem::drawRotatedImage(CDC* dc, const RECT& rect, CSTKImageManagerIcon* icon) {
    const int n = rect.right - rect.left;
    if (n <= 0 || n != rect.bottom - rect.top)
        return FALSE;
    BYTE* bitsA = nullptr;
    BYTE* bitsB = nullptr;
    HBITMAP a = STKCreateDIBSection32(*dc, n, n, &bitsA);
    HBITMAP b = STKCreateDIBSection32(*dc, n, n, &bitsB);
    HDC memA = CreateCompatibleDC(*dc);
    HDC memB = CreateCompatibleDC(*dc);
    BOOL done = FALSE;
    // Any of the six may have failed. Nothing is drawn then, FALSE sends the caller to the upright
    // drawing, and the cleanup below frees just those that were created.
    if (a && b && bitsA && bitsB && memA && memB) {
        HGDIOBJ oldA = SelectObject(memA, a);
        HGDIOBJ oldB = SelectObject(memB, b);
        BitBlt(memA, 0, 0, n, n, *dc, rect.left, rect.top, SRCCOPY);
        // Bottom-up rows: pixel (x, y) of the picture is bits[(n-1-y)*n + x].
        auto* pa = reinterpret_cast<DWORD*>(bitsA);
        auto* pb = reinterpret_cast<DWORD*>(bitsB);
        // With n = 3 the top left pixel (0, 0) is element 6. The first turn fills B(0, 0) from
        // A(2, 0), top right to top left; the second fills A(2, 0) from B(0, 0), so an untouched
        // background pixel returns to its own place.
        auto at = [n](DWORD* p, int x, int y) -> DWORD& { return p[(n - 1 - y) * n + x]; };
        // B(x, y) = A(n-1-y, x): the background turned anticlockwise.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                at(pb, x, y) = at(pa, n - 1 - y, x);
        CDC* memDC = CDC::FromHandle(memB);
        icon->DrawImage(*memDC, POINT{0, 0}, icon->GetImage(chosenImageState()), SIZE{n, n});
        // A(x, y) = B(y, n-1-x): turned back clockwise.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                at(pa, x, y) = at(pb, y, n - 1 - x);
        BitBlt(*dc, rect.left, rect.top, n, n, memA, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a device context, so the old ones
        // go back in before the cleanup.
        SelectObject(memA, oldA);
        SelectObject(memB, oldB);
        done = TRUE;
    }
    if (memA)
        DeleteDC(memA);
    if (memB)
        DeleteDC(memB);
    if (a)
        DeleteObject(a);
    if (b)
        DeleteObject(b);
    return done;
}

// ---- rows ----

CSTKTabManager::CRowIndexer::ROW* CSTKTabManager::CRowIndexer::SetRowCount(int count) {
    // At least one row is kept, because row 0 is written unconditionally below.
    if (count < 1)
        count = 1;
    // A new count resets all rows and may move the storage, so a pointer returned earlier must not
    // be used after the count changes.
    if (count != GetRowCount())
        m_rows.assign(static_cast<size_t>(count), ROW{});
    // Row 0 is reset on each call to span the whole list: 0 to 4 for five tabs, 0 to -1 for none.
    m_rows[0] = ROW{0, m_pManager->GetItemCount() - 1};
    return m_rows.data();
}

// ---- the strip ----

CSTKTabManager::CSTKTabManager() {
    // The manager owns the row indexer and these strip buttons, and deletes them in its
    // destructor.
    m_pRowIndexer = new CRowIndexer(this);
    m_arrNavigateButtons.push_back(new CNavigateButtonArrowLeft(this));
    m_arrNavigateButtons.push_back(new CNavigateButtonArrowRight(this));
    m_arrNavigateButtons.push_back(new CNavigateButtonClose(this));
}

CSTKTabManager::~CSTKTabManager() {
    for (CSTKTabManagerItem* item : m_arrItems) {
        item->OnRemoved();
        // Others may still hold a reference to the tab. With the back pointer cleared, its methods
        // work on its own fields instead of calling a destroyed manager.
        item->m_pTabManager = nullptr;
        item->InternalRelease();
    }
    m_arrItems.clear();
    m_pSelected = m_pHighlighted = m_pPressed = nullptr;
    // The buttons are moved to a local list first, so while their destructors run the manager's
    // own list is already empty and holds no deleted pointers.
    std::vector<CSTKTabManagerNavigateButton*> buttons;
    buttons.swap(m_arrNavigateButtons);
    for (CSTKTabManagerNavigateButton* button : buttons)
        delete button;
    delete m_pRowIndexer;
}

CString CSTKTabManager::GetItemCaption(const CSTKTabManagerItem* item) const { return item->m_strCaption; }

// Translates the automatic codes: 0x1000002 gives the third table entry, RGB(189, 205, 159). Any
// other value is returned as stored.
COLORREF CSTKTabManager::GetItemColor(const CSTKTabManagerItem* item) const {
    const COLORREF color = item->m_clrItem;
    if (color >= kTabAutoColorBase && color < kTabAutoColorBase + 8)
        return kTabAutoColors[color - kTabAutoColorBase];
    return color;
}

// Must follow each insertion, removal or swap in m_arrItems. Remove, the arrow keys and ReOrder
// rely on m_nIndex being the tab's true position.
void CSTKTabManager::OnItemsChanged() {
    for (size_t i = 0; i < m_arrItems.size(); ++i)
        m_arrItems[i]->m_nIndex = static_cast<int>(i);
    Reposition();
}

// Changes the selection without asking OnBeforeItemClick. Null clears it. The layout is redone
// before EnsureVisible, so the scrolling is worked out with the new selection in force.
void CSTKTabManager::SetSelectedItem(CSTKTabManagerItem* item) {
    if (m_pSelected == item)
        return;
    m_pSelected = item;
    Reposition();
    EnsureVisible(item);
}

// The arguments may come from FindNextFocusable, which can return null. OnBeforeItemClick is asked
// even then; only the click itself needs a tab.
void CSTKTabManager::ClickItem(CSTKTabManagerItem* item) {
    if (OnBeforeItemClick(item) && item)
        OnItemClick(item);
}

// Only widths are kept, so cy is reported as 0 here and ignored by SetItemMetrics. Each pointer
// may be null if the caller does not want that value.
void CSTKTabManager::GetItemMetrics(SIZE* normal, SIZE* minimum, SIZE* maximum) const {
    const CSTKTabPaintManager* painter = GetPaintManager();
    if (normal)
        *normal = SIZE{painter->m_nFixedTabWidth, 0};
    if (minimum)
        *minimum = SIZE{painter->m_nMinTabWidth, 0};
    if (maximum)
        *maximum = SIZE{painter->m_nMaxTabWidth, 0};
}

BOOL CSTKTabManager::IsDrawStaticFrame() const { return GetPaintManager()->m_bStaticFrame; }
int CSTKTabManager::GetPosition() const { return GetPaintManager()->GetPosition(); }
int CSTKTabManager::GetLayout() const { return GetPaintManager()->GetLayout(); }

// The button with ID 2 shows only while the selected tab is closable; with no selection it stays
// hidden.
BOOL CSTKTabManager::IsNavigateButtonAutoVisible(CSTKTabManagerNavigateButton* button) {
    if (button->GetID() == 2)
        return m_pSelected && m_pSelected->m_bClosable;
    return TRUE;
}

// Takes over the caller's reference: none is added here, yet DeleteItem releases one. A null item
// creates a new tab, and an index outside 0 to count appends. The selection is left alone.
CSTKTabManagerItem* CSTKTabManager::InsertItem(int index, CSTKTabManagerItem* item) {
    if (!item)
        item = new CSTKTabManagerItem();
    item->m_pTabManager = this;
    const int count = GetItemCount();
    if (index < 0 || index > count)
        index = count;
    m_arrItems.insert(m_arrItems.begin() + index, item);
    CSTKTabPaintManager* painter = GetPaintManager();
    // Replaces any colour the tab had with the next automatic code. The counter lives in the paint
    // manager and wraps: at 7 the tab gets 0x1000007 and the next one 0x1000000.
    item->m_clrItem = kTabAutoColorBase + static_cast<COLORREF>(painter->m_nItemColor % 8);
    painter->m_nItemColor = (painter->m_nItemColor + 1) % 8;
    if (m_closeButtonMode != 0)
        item->m_arrNavigateButtons.push_back(new CNavigateButtonTabClose(this, item, m_closeButtonMode));
    OnItemsChanged();
    return item;
}

BOOL CSTKTabManager::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    CSTKTabManagerItem* item = m_arrItems[static_cast<size_t>(index)];
    if (m_pHighlighted == item)
        m_pHighlighted = nullptr;
    // A tab removed while held down (by a host's notification) must not
    // stay the pressed one.
    if (m_pPressed == item)
        m_pPressed = nullptr;
    const bool wasSelected = m_pSelected == item;
    m_arrItems.erase(m_arrItems.begin() + index);
    // The tab is off the list and detached before its reference is dropped, since the release may
    // destroy it.
    item->OnRemoved();
    item->m_pTabManager = nullptr;
    item->InternalRelease();
    if (wasSelected) {
        // The old pointer may now refer to a destroyed tab, so it is cleared before SetCurSel
        // starts a layout.
        m_pSelected = nullptr;
        // Renumber first, so the tab that moved into the place answers
        // its new index.
        for (size_t i = 0; i < m_arrItems.size(); ++i)
            m_arrItems[i]->m_nIndex = static_cast<int>(i);
        // Selects the tab that moved into the gap, or the new last one. Of three tabs, removing
        // the selected index 0 selects the former index 1, and removing index 2 clamps to index 1.
        SetCurSel(index);
    }
    OnItemsChanged();
    return TRUE;
}

void CSTKTabManager::DeleteAllItems() {
    // The list is emptied and the state pointers cleared before the first release, so anything
    // that looks at the manager meanwhile finds no tab that is on its way out.
    std::vector<CSTKTabManagerItem*> items;
    items.swap(m_arrItems);
    m_pPressed = m_pSelected = m_pHighlighted = nullptr;
    // A tab's buttons clear the hot button themselves as they go.
    for (CSTKTabManagerItem* item : items) {
        item->OnRemoved();
        item->m_pTabManager = nullptr;
        item->InternalRelease();
    }
    OnItemsChanged();
}

CSTKTabManagerItem* CSTKTabManager::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? m_arrItems[static_cast<size_t>(index)] : nullptr;
}

// Clamps instead of failing: with three tabs, 9 selects index 2 and -1 selects index 0. An empty
// strip gets no selection.
void CSTKTabManager::SetCurSel(int index) {
    if (m_arrItems.empty()) {
        SetSelectedItem(nullptr);
        return;
    }
    index = std::max(0, std::min(index, GetItemCount() - 1));
    SetSelectedItem(m_arrItems[static_cast<size_t>(index)]);
}

// Offsets are zero or negative; a positive one becomes 0. No lower limit is applied here.
void CSTKTabManager::SetScrollOffset(int offset) {
    if (offset > 0)
        offset = 0;
    if (offset == m_nScrollOffset)
        return;
    m_nScrollOffset = offset;
    Reposition();
}

void CSTKTabManager::EnsureVisible(CSTKTabManagerItem* item) {
    if (item)
        GetPaintManager()->EnsureVisible(this, item);
}

// In layout 5 the length is the number of tabs times the button height; otherwise it is the sum of
// the m_nLength values. The cast is there because GetButtonHeight takes a non-const manager.
int CSTKTabManager::GetItemsLength() const {
    CSTKTabPaintManager* painter = GetPaintManager();
    if (painter->GetLayout() == 5)
        return GetItemCount() * painter->GetAppearanceSet()->GetButtonHeight(const_cast<CSTKTabManager*>(this));
    int length = 0;
    for (const CSTKTabManagerItem* item : m_arrItems)
        length += item->m_nLength;
    return length;
}

void CSTKTabManager::SetItemMetrics(SIZE normal, SIZE minimum, SIZE maximum) {
    CSTKTabPaintManager* painter = GetPaintManager();
    painter->m_nFixedTabWidth = normal.cx;
    painter->m_nMinTabWidth = minimum.cx;
    painter->m_nMaxTabWidth = maximum.cx;
    Reposition();
}

void CSTKTabManager::SetActive(BOOL active) {
    if (m_bActive == active)
        return;
    m_bActive = active;
    Reposition();
}

// The manager becomes the owner and deletes the button in its destructor. An index out of range
// appends. The strip is not laid out again here.
void CSTKTabManager::InsertNavigateButton(int index, CSTKTabManagerNavigateButton* button) {
    if (!button)
        return;
    const int count = GetNavigateButtonCount();
    if (index < 0 || index > count)
        index = count;
    m_arrNavigateButtons.insert(m_arrNavigateButtons.begin() + index, button);
}

CSTKTabManagerItem* CSTKTabManager::HitTest(POINT pt) const {
    if (!tabmgrContains(m_rcControl, pt))
        return nullptr;
    // An empty header rectangle sets no limit. Otherwise a tab is hit only on the part that lies
    // inside the header, so portions scrolled out of it do not react.
    if (!tabmgrEmpty(m_rcHeaderRect) && !tabmgrContains(m_rcHeaderRect, pt))
        return nullptr;
    for (CSTKTabManagerItem* item : m_arrItems)
        if (tabmgrContains(item->m_rcItem, pt) && item->m_bEnabled && item->m_bVisible)
            return item;
    return nullptr;
}

// The strip's own buttons come first, then, unless headerOnly is set, those of the tab under the
// point. The index is a position within whichever list matched, and is written only when an
// enabled button is found.
CSTKTabManagerNavigateButton* CSTKTabManager::HitTestNavigateButton(POINT pt, BOOL headerOnly, int* index) const {
    auto search = [&](const std::vector<CSTKTabManagerNavigateButton*>& buttons,
                      CSTKTabManagerNavigateButton** found) -> bool {
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (!tabmgrContains(buttons[i]->GetRect(), pt))
                continue;
            // A disabled button ends the search with null, so nothing lying beneath it is reported
            // as a button.
            if (!buttons[i]->IsEnabled()) {
                *found = nullptr;
                return true;
            }
            if (index)
                *index = static_cast<int>(i);
            *found = buttons[i];
            return true;
        }
        return false;
    };
    CSTKTabManagerNavigateButton* found = nullptr;
    if (search(m_arrNavigateButtons, &found))
        return found;
    if (!headerOnly)
        if (CSTKTabManagerItem* item = HitTest(pt))
            if (search(item->m_arrNavigateButtons, &found))
                return found;
    return nullptr;
}

CSTKTabManagerNavigateButton* CSTKTabManager::FindNavigateButton(UINT id) const {
    for (CSTKTabManagerNavigateButton* button : m_arrNavigateButtons)
        if (button->GetID() == id)
            return button;
    return nullptr;
}

// The search starts one step past index, so -1 with +1 begins at the first tab and the count with
// -1 at the last. Hidden and disabled tabs are skipped; null means the end was reached.
CSTKTabManagerItem* CSTKTabManager::FindNextFocusable(int index, int step) const {
    if (step == 0)
        return nullptr;
    for (;;) {
        index += step;
        if (index < 0 || index >= GetItemCount())
            return nullptr;
        CSTKTabManagerItem* item = m_arrItems[static_cast<size_t>(index)];
        if (item->m_bVisible && item->m_bEnabled)
            return item;
    }
}

// Compares addresses only and never reads the tab, so it can be asked about one that has already
// been removed.
BOOL CSTKTabManager::holds(const CSTKTabManagerItem* item) const {
    return item && std::find(m_arrItems.begin(), m_arrItems.end(), item) != m_arrItems.end();
}

void CSTKTabManager::redrawItem(CSTKTabManagerItem* item, BOOL leaving) {
    if (!item)
        return;
    const RECT rc = GetPaintManager()->GetAppearanceSet()->GetButtonDrawRect(item);
    RedrawControl(&rc, leaving);
}

// Buttons win over the tab they lie on. TRUE means the click was used; a refusal by
// OnBeforeItemClick, or a tab that vanished during it, gives FALSE.
BOOL CSTKTabManager::PerformClick(HWND hwnd, POINT pt, BOOL noItemClick) {
    if (CSTKTabManagerNavigateButton* button = HitTestNavigateButton(pt, FALSE, nullptr)) {
        button->PerformClick(hwnd, pt);
        return TRUE;
    }
    if (noItemClick)
        return FALSE;
    CSTKTabManagerItem* item = HitTest(pt);
    if (!item)
        return FALSE;
    // The host's notification may remove the tab: hold it for the click.
    item->InternalAddRef();
    BOOL result = FALSE;
    if (OnBeforeItemClick(item) && holds(item)) {
        // Reordering takes precedence over selecting on button down, because the drag has to begin
        // with the press and ends in its own click.
        if (IsAllowReorder())
            ReOrder(hwnd, pt, item);
        else if (GetPaintManager()->m_bSelectOnButtonDown)
            OnItemClick(item);
        else
            TrackClick(hwnd, pt, item);
        result = TRUE;
    }
    item->InternalRelease();
    return result;
}

// Holds the mouse until the button is released and clicks the tab only if the last move was still
// over it. Escape, the right button or a lost capture ends it without a click.
void CSTKTabManager::TrackClick(HWND hwnd, POINT pt, CSTKTabManagerItem* item) {
    const BOOL hot = GetPaintManager()->m_bHotTracking;
    if (hot)
        m_pHighlighted = item;
    m_pPressed = item;
    Reposition();
    SetCapture(hwnd);
    // The press has just hit the tab, so a release with no movement at all counts as a click.
    bool inside = true;
    bool click = false;
    POINT last = pt;
    MSG msg{};
    while (tabmgrNextMessage(hwnd, msg)) {
        const TabLoopStep step = tabmgrClassify(msg, true);
        if (step == TabLoopStep::EndCancel)
            break;
        if (step == TabLoopStep::EndAccept) {
            click = true;
            break;
        }
        if (step == TabLoopStep::Swallow)
            continue;
        if (step == TabLoopStep::Move) {
            last = tabmgrPoint(msg.lParam);
            // A tab removed while held is no longer under the mouse.
            inside = holds(item) && tabmgrContains(item->m_rcItem, last);
            if (hot) {
                CSTKTabManagerItem* now = inside ? item : nullptr;
                if (now != m_pHighlighted) {
                    m_pHighlighted = now;
                    if (holds(item))
                        RedrawControl(&item->m_rcItem, TRUE);
                }
            }
            continue;
        }
        DispatchMessage(&msg);
    }
    // The loop may have ended because another window took the capture, which must not be released
    // on its behalf.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // The pressed state is cleared and the hover brought up to date before OnItemClick, so the
    // host's handler does not see a tab still held down.
    m_pPressed = nullptr;
    PerformMouseMove(hwnd, last);
    RedrawControl(nullptr, FALSE);
    if (click && inside && holds(item))
        OnItemClick(item);
}

// Shows the dragged tab as selected while it is moved, then restores the real selection and clicks
// the tab, so OnItemClick starts from the previous selection. Swaps already made stay, however the
// loop ends.
void CSTKTabManager::ReOrder(HWND hwnd, POINT pt, CSTKTabManagerItem* item) {
    CSTKTabManagerItem* remembered = m_pSelected;
    m_pSelected = item;
    if (GetPaintManager()->m_bHotTracking)
        m_pHighlighted = item;
    Reposition();
    // The slots are recorded once. Swapping tabs of different widths shifts the live rectangles,
    // and testing against those could swap the pair back and forth under a still mouse.
    std::vector<RECT> rects;
    rects.reserve(m_arrItems.size());
    for (const CSTKTabManagerItem* each : m_arrItems)
        rects.push_back(each->m_rcItem);
    SetCapture(hwnd);
    POINT last = pt;
    MSG msg{};
    while (tabmgrNextMessage(hwnd, msg)) {
        const TabLoopStep step = tabmgrClassify(msg, false);
        if (step == TabLoopStep::EndCancel)
            break;
        if (step == TabLoopStep::Swallow)
            continue;
        if (step == TabLoopStep::Move) {
            last = tabmgrPoint(msg.lParam);
            // A removed tab's m_nIndex no longer names a place in m_arrItems, so the drag stops.
            if (!holds(item))
                break;
            const int current = item->m_nIndex;
            // Tabs may be added or removed while messages are dispatched, so only indexes valid in
            // both lists are tried.
            const size_t n = std::min(rects.size(), m_arrItems.size());
            for (size_t i = 0; i < n; ++i) {
                if (static_cast<int>(i) == current || !tabmgrContains(rects[i], last))
                    continue;
                // The two tabs trade places and those between stay: dragging A from slot 0 of A,
                // B, C straight to slot 2 gives C, B, A. OnItemsChanged renumbers them, so the
                // next move reads the new index.
                std::swap(m_arrItems[i], m_arrItems[static_cast<size_t>(current)]);
                OnItemsChanged();
                break;
            }
            continue;
        }
        DispatchMessage(&msg);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    PerformMouseMove(hwnd, last);
    // The remembered tab may have gone while the mouse was held.
    m_pSelected = holds(remembered) ? remembered : nullptr;
    if (holds(item))
        OnItemClick(item);
}

void CSTKTabManager::PerformMouseMove(HWND hwnd, POINT pt) {
    CSTKTabPaintManager* painter = GetPaintManager();
    // In an inactive window, or while the mouse is locked, no tab may look hot, so the highlight
    // is dropped and nothing new is tracked.
    if (!CSTKDrawHelpers::IsTopParentActive(hwnd) || IsMouseLocked()) {
        if (m_pHighlighted) {
            CSTKTabManagerItem* old = m_pHighlighted;
            m_pHighlighted = nullptr;
            redrawItem(old, TRUE);
        }
        return;
    }
    // TrackMouseEvent delivers a single WM_MOUSELEAVE per request, so it is asked for again
    // whenever something new becomes hot.
    auto track = [hwnd]() {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = hwnd;
        TrackMouseEvent(&tme);
    };
    if (painter->m_bHotTracking) {
        CSTKTabManagerItem* now = HitTest(pt);
        if (now != m_pHighlighted) {
            CSTKTabManagerItem* old = m_pHighlighted;
            // The pointer changes before the redraws, so the old tab is painted without its
            // highlight and the new one with it.
            m_pHighlighted = now;
            redrawItem(old, TRUE);
            if (now) {
                redrawItem(now, FALSE);
                track();
            }
        }
    }
    // Buttons are tracked even when hot tracking of tabs is off.
    CSTKTabManagerNavigateButton* button = HitTestNavigateButton(pt, FALSE, nullptr);
    if (button != m_pHighlightedNavigateButton) {
        if (m_pHighlightedNavigateButton)
            RedrawControl(&m_pHighlightedNavigateButton->GetRect(), TRUE);
        m_pHighlightedNavigateButton = button;
        if (button) {
            RedrawControl(&button->GetRect(), FALSE);
            track();
        }
    }
}

BOOL CSTKTabManager::PerformKeyDown(HWND hwnd, UINT key) {
    const int count = GetItemCount();
    if (count == 0)
        return FALSE;
    // In a right-to-left window the strip is mirrored, so Left and Right trade places to keep
    // following what the user sees.
    if (hwnd && (static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE)) & STKWsExLayoutRtl)) {
        if (key == VK_LEFT)
            key = VK_RIGHT;
        else if (key == VK_RIGHT)
            key = VK_LEFT;
    }
    const bool horizontal = IsHorizontalPosition();
    const int selected = m_pSelected ? m_pSelected->m_nIndex : -1;
    switch (key) {
    // Starts just beyond the last tab: with four tabs the search begins at index 3 and walks back
    // to the first usable one.
    case VK_END: ClickItem(FindNextFocusable(count, -1)); return TRUE;
    case VK_HOME: ClickItem(FindNextFocusable(-1, +1)); return TRUE;
    case VK_LEFT:
    case VK_UP:
        // Left works on a horizontal strip and Up on a vertical one. The arrow that does not fit
        // the direction is still reported as handled, but moves nothing.
        if ((key == VK_LEFT) == horizontal && m_pSelected && selected > 0)
            ClickItem(FindNextFocusable(selected, -1));
        return TRUE;
    case VK_RIGHT:
    case VK_DOWN:
        if ((key == VK_RIGHT) == horizontal && m_pSelected && selected < count - 1)
            ClickItem(FindNextFocusable(selected, +1));
        return TRUE;
    default: return FALSE;
    }
}

// Returns the index of the button in its list or of the tab in the strip, or -1 for no tip. A
// button without a tip text ends the search, so the tab beneath it shows none either.
int CSTKTabManager::PerformToolHitTest(HWND hwnd, POINT pt, STKToolInfo* info) {
    if (IsMouseLocked())
        return -1;
    int index = -1;
    if (CSTKTabManagerNavigateButton* button = HitTestNavigateButton(pt, FALSE, &index)) {
        if (button->GetTooltip().IsEmpty())
            return -1;
        CSTKToolTipContext::FillInToolInfo(info, hwnd, button->GetRect(), static_cast<UINT_PTR>(index),
                                           button->GetTooltip());
        return index;
    }
    CSTKTabManagerItem* item = HitTest(pt);
    if (!item)
        return -1;
    const int behaviour = GetPaintManager()->m_toolBehaviour;
    // Behaviour 0 shows no tab tips, and 2 only those of tabs cut short: length 80 with content
    // 120 gets a tip, 120 with 120 does not. Other values set no such condition.
    if (behaviour == 0 || (behaviour == 2 && item->m_nLength >= item->m_nContentLength))
        return -1;
    const CString text = GetItemTooltip(item);
    if (text.IsEmpty())
        return -1;
    const CString caption = GetItemCaption(item);
    CSTKToolTipContext::FillInToolInfoEx(info, hwnd, item->m_rcItem, static_cast<UINT_PTR>(item->m_nIndex), text,
                                         caption, text, nullptr);
    return item->m_nIndex;
}

}  // namespace VNT
