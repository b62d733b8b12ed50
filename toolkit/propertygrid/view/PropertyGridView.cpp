/*
 * Runs the list of a property grid as a list box whose rows hold item pointers, along with a popup
 * that shows text too wide for its cell. The category tree is the model: SetPropertySort throws
 * the rows away and inserts them again from that tree, and shown items carry a row number that
 * RefreshIndexes corrects after rows shift. Selection exists twice, as the list box's current row
 * and as m_pSelected, and OnSelectionChanged brings the second in line with the first and informs
 * the items and the grid. Messages enter at WindowProc, which lets the tips look first and then
 * picks a handler.
 */
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Monitors.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/propertygrid/grid/PropertyGrid.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::LRESULT;
using win::TRUE;

namespace {
constexpr LRESULT kViewDlgCode = 0x83;
// Pixels the divider moves for one Ctrl+Left or Ctrl+Right.
constexpr int kViewDividerStep = 3;

// Both halves are signed, because a captured mouse can be left of or above the client area. An
// lParam of 0x0005FFFE gives x = -2 and y = 5; without the cast to short, x would be 65534.
win::POINT viewPoint(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// The high bit tells whether the key is down; the low bit is the toggle state and is masked out.
bool viewKeyDown(int key) { return (win::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// Registers the window class on first use and leaves an existing one alone, so it can be called
// before each window creation. The name is returned to let the call sit inside the CreateEx
// arguments.
const char* STKPropertyGridRegisterClass(const char* name) {
    win::WNDCLASS existing{};
    if (!win::GetClassInfo(nullptr, name, &existing)) {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
        wc.lpszClassName = name;
        win::RegisterClass(&wc);
    }
    return name;
}

// The in-place tip.

void CSTKPropertyGridToolTip::Activate(BOOL activate, CSTKPropertyGridItem* item, BOOL valuePart) {
    // Hiding destroys the window, so a valid handle means that the tip is up. relayToTip relies on
    // this.
    if (!activate) {
        if (GetSafeHwnd())
            DestroyWindow();
        return;
    }
    // The window starts with no size, as its width depends on the text measured below. The view is
    // passed as its owner.
    if (!GetSafeHwnd() && !CreateEx(0, STKPropertyGridRegisterClass("STKPropertyGridTip"), nullptr, win::WS_POPUP, 0, 0,
                                    0, 0, m_pView->GetSafeHwnd(), nullptr))
        return;
    CSTKPropertyGridPaintManager* paint = m_pView->GetPaintManager();
    // The font is kept in a member because WM_PAINT needs the same one; a different font would
    // make the measured width wrong.
    m_hFont = paint ? paint->GetItemFont(item, valuePart) : nullptr;
    win::HDC dc = win::GetDC(GetSafeHwnd());
    const win::HGDIOBJ old = m_hFont ? win::SelectObject(dc, m_hFont) : nullptr;
    win::SIZE size{};
    win::GetTextExtentPoint32(dc, m_strText, m_strText.GetLength(), &size);
    if (old)
        win::SelectObject(dc, old);
    win::ReleaseDC(GetSafeHwnd(), dc);
    win::RECT r = m_rcScreen;
    // The 8 covers the 4-pixel inset that painting adds at the left and as much again at the
    // right. Text 60 wide at left 100 ends at 168.
    r.right = r.left + size.cx + 8;
    // The primary screen's full size serves as the limit when the monitor query fails.
    win::RECT work{0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
    win::MONITORINFO info{};
    if (win::GetMonitorInfo(win::MonitorFromRect(&r, win::MONITOR_DEFAULTTONEAREST), &info))
        work = info.rcWork;
    // Shifts the tip into the work area without changing its width. With a work area of 0 to 1000,
    // a tip at 950 to 1050 moves to 900 to 1000. The left edge is checked last and so wins: a tip
    // 1200 wide ends at 0 to 1200, showing the start of its text.
    if (r.right > work.right) {
        r.left -= r.right - work.right;
        r.right = work.right;
    }
    if (r.left < work.left) {
        r.right += work.left - r.left;
        r.left = work.left;
    }
    m_rcScreen = r;
    // Neither this call nor the show below activates the tip, so typing stays where it was.
    win::SetWindowPos(GetSafeHwnd(), win::HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      win::SWP_NOACTIVATE);
    ShowWindow(win::SW_SHOWNOACTIVATE);
    win::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

LRESULT CSTKPropertyGridToolTip::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Mouse messages pass through to the view beneath, which must keep getting moves and clicks
    // although the tip covers the cell.
    if (message == win::WM_NCHITTEST)
        return win::HTTRANSPARENT;
    // WM_PAINT fills the whole client area, so erasing first would just flicker.
    if (message == win::WM_ERASEBKGND)
        return TRUE;
    if (message == win::WM_PAINT) {
        win::PAINTSTRUCT ps{};
        win::HDC dc = win::BeginPaint(GetSafeHwnd(), &ps);
        win::RECT r{};
        GetClientRect(&r);
        win::HBRUSH back = win::CreateSolidBrush(win::GetSysColor(win::COLOR_INFOBK));
        win::FillRect(dc, &r, back);
        win::DeleteObject(back);
        win::HBRUSH frame = win::CreateSolidBrush(win::GetSysColor(win::COLOR_INFOTEXT));
        win::FrameRect(dc, &r, frame);
        win::DeleteObject(frame);
        win::SetBkMode(dc, win::TRANSPARENT);
        win::SetTextColor(dc, win::GetSysColor(win::COLOR_INFOTEXT));
        const win::HGDIOBJ old = m_hFont ? win::SelectObject(dc, m_hFont) : nullptr;
        r.left += 4;
        // DT_NOPREFIX keeps an ampersand in a caption or value as a plain character.
        win::DrawText(dc, m_strText, m_strText.GetLength(), &r,
                      win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
        if (old)
            win::SelectObject(dc, old);
        win::EndPaint(GetSafeHwnd(), &ps);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The view.

CSTKPropertyGridView::CSTKPropertyGridView() : m_pCategories(new CSTKPropertyGridItems), m_wndTip(this) {
    // A predefined system cursor is shared, so the destructor doesn't free it.
    m_hCursor = win::LoadCursor(nullptr, win::IDC_SIZEWE);
}

// The order matters: the windows go first, while the items their rows point to still exist. The
// lock is raised before the items are removed, so a rebuild asked for during removal ends early in
// SetPropertySort. The last call gives up the view's own reference to the category list.
CSTKPropertyGridView::~CSTKPropertyGridView() {
    if (m_wndTip.GetSafeHwnd())
        m_wndTip.DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
    m_pSelected = nullptr;
    ++m_nLockUpdate;
    m_pCategories->RemoveAll();
    m_pCategories->InternalRelease();
}

// Null while no grid is attached, which callers have to check.
CSTKPropertyGridPaintManager* CSTKPropertyGridView::GetPaintManager() const {
    return m_pGrid ? m_pGrid->GetPaintManager() : nullptr;
}

// Answers 0 without a grid, which DrawItem takes as "not drawn" and goes on to draw the row
// itself.
LRESULT CSTKPropertyGridView::SendNotifyMessage(int code, win::LPARAM lParam) {
    return m_pGrid ? m_pGrid->SendNotifyMessage(code, lParam) : 0;
}

CSTKPropertyGridItem* CSTKPropertyGridView::AddCategory(const char* caption, CSTKPropertyGridItem* category) {
    return InsertCategory(m_pCategories->GetCount(), caption, category);
}

CSTKPropertyGridItem* CSTKPropertyGridView::InsertCategory(int index, const char* caption,
                                                           CSTKPropertyGridItem* category) {
    // An index out of range appends instead of failing.
    if (index < 0 || index > m_pCategories->GetCount())
        index = m_pCategories->GetCount();
    if (category && (category->GetGridView() || category->GetParentItem()))
        return category;  // already placed somewhere: refused
    // The caption is used just for a category made here; one passed in keeps its own.
    if (!category)
        category = new CSTKPropertyGridItem(caption);
    // Adding a category returns the list to sort 0. This must happen before the category joins the
    // tree: a rebuild here would otherwise give it a row, and InsertRow below would add a second
    // one.
    SetPropertySort(0, FALSE, TRUE);
    category->SetCategory(TRUE);
    category->SetFlags(0);
    category->SetGridView(this);
    category->SetIndentRecursive(0);
    m_pCategories->InsertAt(index, category);
    // The new row goes where the next visible category starts, or at the end if there is none.
    // With A at row 0, its two children at 1 and 2, and B at row 3, a category inserted at index 1
    // lands on row 3. B's stored row is then out of date until RefreshIndexes runs.
    if (GetSafeHwnd() && m_nLockUpdate == 0 && m_properetySort == 0) {
        int row = GetCount();
        for (int i = index + 1; i < m_pCategories->GetCount(); ++i)
            if (m_pCategories->GetAt(i)->IsVisible()) {
                row = m_pCategories->GetAt(i)->GetIndex();
                break;
            }
        InsertRow(category, row);
        RefreshIndexes();
    }
    return category;
}

CSTKPropertyGridItem* CSTKPropertyGridView::GetItem(int index) const {
    if (!GetSafeHwnd() || index < 0 || index >= GetCount())
        return nullptr;
    const win::ULONG_PTR data = GetItemData(index);
    // The list box reports an error as -1, which must not be turned into a pointer.
    if (data == 0 || data == static_cast<win::ULONG_PTR>(-1))
        return nullptr;
    return reinterpret_cast<CSTKPropertyGridItem*>(data);
}

// Walks down from the first row on screen and stops at the first row that starts below the point,
// so rows further down are not measured. Null means the point is on no row, such as the space
// under the last one.
CSTKPropertyGridItem* CSTKPropertyGridView::ItemFromPoint(win::POINT point) const {
    if (!GetSafeHwnd())
        return nullptr;
    const int top = GetTopIndex();
    for (int i = std::max(top, 0); i < GetCount(); ++i) {
        win::RECT r{};
        GetItemRect(i, &r);
        if (r.top > point.y)
            break;
        if (point.y >= r.top && point.y < r.bottom && point.x >= r.left && point.x < r.right)
            return GetItem(i);
    }
    return nullptr;
}

// Asks the list box and not m_pSelected. The two differ between a change of row and the next
// OnSelectionChanged, and the input handlers compare them to detect that.
CSTKPropertyGridItem* CSTKPropertyGridView::GetSelectedItem() const {
    return GetSafeHwnd() ? GetItem(GetCurSel()) : nullptr;
}

void CSTKPropertyGridView::SetFocusedButton(CSTKPropertyGridInplaceButton* button) {
    if (m_pFocusedButton == button)
        return;
    // Focus has to move before the pointer is stored, since gaining focus runs onFocusChange,
    // which clears m_pFocusedButton. The other way round the new button would be lost at once.
    if (button && GetSafeHwnd())
        win::SetFocus(GetSafeHwnd());
    m_pFocusedButton = button;
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
}

void CSTKPropertyGridView::SetHotButton(CSTKPropertyGridInplaceButton* button) {
    if (m_pHotButton == button)
        return;
    m_pHotButton = button;
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
}

// Drops the plain pointers to an item and its buttons so that they don't outlive it. OnDeselect is
// not called here, unlike in ResetContent.
void CSTKPropertyGridView::OnItemRemoved(CSTKPropertyGridItem* item) {
    if (m_pSelected == item)
        m_pSelected = nullptr;
    CSTKPropertyGridInplaceButtons* buttons = item->GetInplaceButtons();
    for (int i = 0; buttons && i < buttons->GetCount(); ++i) {
        if (m_pHotButton == buttons->GetAt(i))
            m_pHotButton = nullptr;
        if (m_pFocusedButton == buttons->GetAt(i))
            m_pFocusedButton = nullptr;
    }
}

// Divider.

int CSTKPropertyGridView::GetDividerPos() const {
    // m_dDivider holds pixels in fixed mode and a share of the client width in variable mode. A
    // share of 0.5 of 301 pixels gives 150, as the fraction is cut off. Without a window the width
    // counts as 0.
    if (!m_bVariableSplitterPos)
        return static_cast<int>(m_dDivider);
    win::RECT client{};
    if (GetSafeHwnd())
        GetClientRect(&client);
    return static_cast<int>(m_dDivider * (client.right - client.left));
}

void CSTKPropertyGridView::SetDividerPos(int x) {
    win::RECT client{};
    if (GetSafeHwnd())
        GetClientRect(&client);
    const int width = client.right - client.left;
    // Variable mode keeps the share between 0.1 and 0.85, so both columns stay reachable: at width
    // 300, x = 290 gives 0.85 and a divider at 255. With no width to divide by, the share becomes
    // 0.5.
    if (m_bVariableSplitterPos) {
        double fraction = width == 0 ? 0.5 : static_cast<double>(x) / width;
        m_dDivider = std::min(0.85, std::max(0.1, fraction));
    } else {
        // Fixed mode keeps the position from 1 up to the width, but the upper limit is skipped
        // while the width is still 0.
        int pos = std::max(1, x);
        if (width > 0)
            pos = std::min(pos, width);
        m_dDivider = pos;
    }
}

// The grip reaches further to the left than to the right: a divider at 100 is hit from 96 to 102.
// An empty list has no grip.
BOOL CSTKPropertyGridView::IsDividerHit(int x) const {
    const int divider = GetDividerPos();
    return m_bDividerMovable && x >= divider - 4 && x <= divider + 2 && GetCount() > 0;
}

// Rows.

int CSTKPropertyGridView::InsertRow(CSTKPropertyGridItem* item, int index) {
    // Returns the number of rows added, descendants included, which InsertChildRows needs to place
    // the next sibling. Locked, windowless and hidden cases add none and return 0.
    if (m_nLockUpdate > 0 || !GetSafeHwnd() || item->IsHidden())
        return 0;
    item->OnBeforeInsert();
    // The row is taken from the answer, because the list box decides where the string went and
    // reports failure as a negative number.
    const int row = static_cast<int>(
        SendMessage(win::LB_INSERTSTRING, static_cast<win::WPARAM>(index), reinterpret_cast<win::LPARAM>(item)));
    if (row < 0)
        return 0;
    SetItemData(row, reinterpret_cast<win::ULONG_PTR>(item));
    // Where rows vary in height, the new one is measured and set by itself. In a fixed-height list
    // the value set in ResetContent serves all rows.
    if (GetStyle() & win::LBS_OWNERDRAWVARIABLE) {
        win::MEASUREITEMSTRUCT measure{};
        measure.CtlType = win::ODT_LISTBOX;
        measure.itemID = static_cast<win::UINT>(row);
        measure.itemHeight = static_cast<win::UINT>(m_nItemHeight);
        measure.itemData = reinterpret_cast<win::ULONG_PTR>(item);
        MeasureItem(&measure);
        SetItemHeight(row, measure.itemHeight);
    }
    // Rows already below this one have moved down, but their items still store the old numbers.
    // Callers run RefreshIndexes once they have finished inserting.
    item->SetVisible(TRUE);
    item->SetIndex(row);
    int inserted = 1;
    if (item->IsExpanded())
        inserted += InsertChildRows(item, row + 1);
    return inserted;
}

// Each child is placed after all rows its earlier siblings produced. If the first child is
// expanded with two children of its own, it adds 3 and the second goes to index + 3. A hidden
// child adds 0 and leaves no gap.
int CSTKPropertyGridView::InsertChildRows(CSTKPropertyGridItem* item, int index) {
    int total = 0;
    CSTKPropertyGridItems* childs = item->GetChilds();
    for (int i = 0; i < childs->GetCount(); ++i)
        total += InsertRow(childs->GetAt(i), index + total);
    return total;
}

void CSTKPropertyGridView::RemoveChildRows(CSTKPropertyGridItem* item) {
    if (!GetSafeHwnd() || !item->IsVisible())
        return;
    // The row number stays fixed, since deleting a row pulls the next one up into its place. The
    // loop ends at the first row that is not a descendant, which relies on descendants following
    // their parent without a break.
    const int row = item->GetIndex() + 1;
    while (row < GetCount()) {
        CSTKPropertyGridItem* next = GetItem(row);
        if (!next || !next->IsChildOf(item))
            break;
        // The flag is cleared while the item is at hand; the item itself lives on in the tree
        // without a row.
        next->SetVisible(FALSE);
        DeleteString(static_cast<win::UINT>(row));
    }
    RefreshIndexes();
}

void CSTKPropertyGridView::RefreshIndexes() {
    if (!GetSafeHwnd())
        return;
    for (int i = 0; i < GetCount(); ++i) {
        CSTKPropertyGridItem* item = GetItem(i);
        // OnIndexChanged goes just to items whose stored number was wrong, so a call with nothing
        // moved is cheap and silent.
        if (item && item->GetIndex() != i) {
            item->SetIndex(i);
            item->OnIndexChanged();
        }
    }
}

void CSTKPropertyGridView::OnItemsChanged() {
    RefreshIndexes();
    // The sort value is unchanged here, so without the force argument SetPropertySort would return
    // before rebuilding. Under a lock it does no more than store the value.
    SetPropertySort(m_properetySort, TRUE, TRUE);
    if (m_pGrid && m_pGrid->GetSafeHwnd())
        win::InvalidateRect(m_pGrid->GetSafeHwnd(), nullptr, FALSE);
}

void CSTKPropertyGridView::ResetContent() {
    // The item is deselected while its row still exists, and the grid is then told that nothing is
    // selected. This happens even when the window is already gone.
    if (m_pSelected) {
        CSTKPropertyGridItem* selected = m_pSelected;
        selected->OnDeselect();
        m_pSelected = nullptr;
        if (m_pGrid)
            m_pGrid->OnSelectionChanged(nullptr);
    }
    if (!GetSafeHwnd())
        return;
    // Once the list box is emptied, GetItem can no longer reach these items, so their visible
    // flags must be cleared first. A stale flag would make later code trust a row number that no
    // longer holds.
    for (int i = 0; i < GetCount(); ++i)
        if (CSTKPropertyGridItem* item = GetItem(i))
            item->SetVisible(FALSE);
    CListBox::ResetContent();
    // The font is fetched again on each reset, so a changed font takes effect with the next
    // rebuild.
    win::HFONT font = nullptr;
    if (CSTKPropertyGridPaintManager* paint = GetPaintManager())
        font = paint->GetItemFont(nullptr, FALSE);
    SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font), FALSE);
    win::HDC dc = win::GetDC(GetSafeHwnd());
    const win::HGDIOBJ old = font ? win::SelectObject(dc, font) : nullptr;
    win::SIZE size{};
    win::GetTextExtentPoint32(dc, " ", 1, &size);
    if (old)
        win::SelectObject(dc, old);
    win::ReleaseDC(GetSafeHwnd(), dc);
    // A row is the font's line height plus 4 pixels: 13 gives 17.
    m_nItemHeight = size.cy + 4;
    SetItemHeight(0, static_cast<win::UINT>(m_nItemHeight));
}

void CSTKPropertyGridView::SetPropertySort(int sort, BOOL force, BOOL suspendRedraw) {
    // Under a lock the value is just remembered, with no rebuild and no OnSortChanged.
    if (m_nLockUpdate > 0) {
        m_properetySort = sort;
        return;
    }
    if ((sort == m_properetySort && !force) || !GetSafeHwnd())
        return;
    if (suspendRedraw)
        SendMessage(win::WM_SETREDRAW, FALSE, 0);
    // The scroll position is kept only for a forced rebuild; a switch to another sort starts from
    // the top unless selecting an item scrolls the list.
    CSTKPropertyGridItem* top = force ? GetItem(GetTopIndex()) : nullptr;
    CSTKPropertyGridItem* selected = m_pSelected ? m_pSelected : GetSelectedItem();
    // ResetContent runs the item's OnDeselect and the grid's handler, either of which may drop the
    // item. The extra reference keeps the pointer good until the release further down.
    if (selected)
        selected->InternalAddRef();
    ResetContent();
    if (sort == 0) {
        for (int i = 0; i < m_pCategories->GetCount(); ++i)
            InsertRow(m_pCategories->GetAt(i), GetCount());
    } else {
        // Other sorts leave out the category rows and list their children directly; a hidden
        // category takes its children with it. Sort 1 orders them by caption, while further values
        // keep the tree order. The comparison goes by character code, so "Zoo" comes before
        // "alpha", and equal captions stay in tree order.
        std::vector<CSTKPropertyGridItem*> items;
        for (int i = 0; i < m_pCategories->GetCount(); ++i) {
            CSTKPropertyGridItem* category = m_pCategories->GetAt(i);
            if (category->IsHidden())
                continue;
            for (int j = 0; j < category->GetChilds()->GetCount(); ++j)
                items.push_back(category->GetChilds()->GetAt(j));
        }
        if (sort == 1)
            std::stable_sort(items.begin(), items.end(),
                             [](auto* a, auto* b) { return std::strcmp(a->GetCaption(), b->GetCaption()) < 0; });
        for (CSTKPropertyGridItem* item : items)
            InsertRow(item, GetCount());
    }
    RefreshIndexes();
    if (top && top->IsVisible())
        SetTopIndex(top->GetIndex());
    if (selected) {
        // The item may have become hidden, sit under a collapsed parent or have left this view, in
        // which case nothing is selected again.
        if (selected->IsVisible() && selected->GetGridView() == this)
            selected->Select();
        selected->InternalRelease();
    }
    // ResetContent left m_pSelected null, so it is set again here from the list box's current row.
    OnSelectionChanged();
    if (suspendRedraw) {
        SendMessage(win::WM_SETREDRAW, TRUE, 0);
        win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    }
    // The grid hears of the new sort last, when the rows, selection and stored value already
    // agree. A forced rebuild with the same sort does not notify.
    if (sort != m_properetySort) {
        m_properetySort = sort;
        if (m_pGrid)
            m_pGrid->OnSortChanged();
    }
}

void CSTKPropertyGridView::OnSelectionChanged() {
    CSTKPropertyGridItem* item = GetSelectedItem();
    if (m_pSelected && m_pSelected != item) {
        CSTKPropertyGridItem* previous = m_pSelected;
        // Cleared before the call, because OnDeselect may lead back into this method, which would
        // then deselect the same item twice.
        m_pSelected = nullptr;
        previous->OnDeselect();
    }
    // Deselecting may have changed the rows (an edit that refilled them).
    item = GetSelectedItem();
    // OnSelect runs even if the item is the same as before, which onSize uses to let the item
    // adapt to the new size. The grid is told only when a different item becomes selected; an
    // empty selection is not reported from here.
    if (item)
        item->OnSelect();
    const BOOL changed = item != m_pSelected;
    m_pSelected = item;
    if (item && changed && m_pGrid)
        m_pGrid->OnSelectionChanged(item);
}

// Painting.

void CSTKPropertyGridView::DrawItem(win::DRAWITEMSTRUCT* draw) {
    // An empty list box can ask for item -1 to be drawn, which has no data behind it.
    if (draw->itemData == 0 || static_cast<int>(draw->itemID) < 0 || !GetPaintManager())
        return;
    // No row paints the area under the last one, so the last row does it. With its bottom at 221
    // and a client bottom of 300, the strip from 221 to 300 is filled.
    if (static_cast<int>(draw->itemID) == GetCount() - 1) {
        win::RECT client{};
        GetClientRect(&client);
        win::RECT below{client.left, draw->rcItem.bottom, client.right, client.bottom};
        if (below.bottom > below.top) {
            CSTKPropertyGridItemMetrics* metrics = GetPaintManager()->GetItemMetrics();
            win::HBRUSH brush = win::CreateSolidBrush(metrics->m_clrBack);
            win::FillRect(draw->hDC, &below, brush);
            win::DeleteObject(brush);
        }
    }
    // The grid gets the first chance when its style bit is set, and an answer of 1 means the row
    // is already drawn.
    if (m_pGrid && (m_pGrid->GetStyle() & 0x10) &&
        SendNotifyMessage(STK_GRID_DRAW_ITEM, reinterpret_cast<win::LPARAM>(draw)) == 1)
        return;
    GetPaintManager()->DrawItem(draw);
}

void CSTKPropertyGridView::MeasureItem(win::MEASUREITEMSTRUCT* measure) {
    // Sets the common height first, so a measurement exists even without a paint manager.
    measure->itemHeight = static_cast<win::UINT>(m_nItemHeight);
    if (CSTKPropertyGridPaintManager* paint = GetPaintManager())
        paint->MeasureItem(measure);
}

// Tips.

void CSTKPropertyGridView::hideTip() {
    // The text is forgotten as well, since ShowToolTip treats an equal text as already shown and
    // would not bring the tip back.
    m_strTipText.Empty();
    m_wndTip.Activate(FALSE);
}

void CSTKPropertyGridView::ShowToolTip(win::POINT point) {
    // A hot button has its own tip through OnToolHitTest, and an open drop-down list would be
    // covered.
    if (!m_pGrid || !m_pGrid->GetToolTipsEnabled() || m_pHotButton)
        return;
    if (m_pGrid->GetInplaceList().GetSafeHwnd() && m_pGrid->GetInplaceList().IsWindowVisible())
        return;
    CSTKPropertyGridItem* item = ItemFromPoint(point);
    // Items with a tooltip text of their own are served by OnToolHitTest, so the two kinds of tip
    // don't appear together.
    if (!item || item->IsCategory() || !item->GetTooltip().IsEmpty())
        return;
    CSTKPropertyGridPaintManager* paint = GetPaintManager();
    const int divider = GetDividerPos();
    const BOOL valuePart = point.x > divider;
    win::CString text;
    win::RECT rect{};
    win::RECT hover{};
    int width = 0;
    if (!valuePart) {
        text = item->GetCaption();
        // Runs on each mouse move, so an unchanged text ends the work before anything is measured.
        if (text.Compare(m_strTipText) == 0)
            return;
        rect = item->GetItemRect();
        rect.right = divider;
        // Two rectangles are kept: hover is the whole cell, in which the mouse may move without
        // ending the tip, and rect is the place of the text, so that the tip lies right over it.
        hover = rect;
        rect.left += item->GetIndent() * STK_GRID_INDENT - 1;
        rect.top -= 1;
        if (paint)
            paint->AdjustItemCaptionRect(item, rect);
    } else {
        text = item->GetViewValue();
        // A value that spans several lines gets no tip, as the tip draws a single line.
        if (text.Compare(m_strTipText) == 0 || item->GetMultiLinesCount() > 1)
            return;
        CSTKPropertyGridInplaceEdit& edit = m_pGrid->GetInplaceEdit();
        // The tip would cover the text being typed.
        if (edit.GetSafeHwnd() && win::GetFocus() == edit.GetSafeHwnd() && edit.GetItem() == item)
            return;
        rect = item->GetValueRect();
        hover = rect;
        rect.left -= 1;
        rect.top -= 2;
        rect.bottom += 1;
    }
    win::HDC dc = win::GetDC(GetSafeHwnd());
    const win::HFONT font = paint ? paint->GetItemFont(item, valuePart) : nullptr;
    const win::HGDIOBJ old = font ? win::SelectObject(dc, font) : nullptr;
    win::SIZE size{};
    win::GetTextExtentPoint32(dc, text, text.GetLength(), &size);
    if (old)
        win::SelectObject(dc, old);
    win::ReleaseDC(GetSafeHwnd(), dc);
    width = size.cx;
    // A tip is needed only if the text doesn't fit with 3 pixels to spare: in a cell 60 wide, text
    // of 57 shows none and text of 58 does.
    if (rect.right - rect.left >= width + 3)
        return;
    // A RECT is passed as two points. Screen coordinates are needed because the tip is a popup and
    // relayToTip compares with the screen cursor.
    win::MapWindowPoints(GetSafeHwnd(), nullptr, reinterpret_cast<win::POINT*>(&rect), 2);
    win::MapWindowPoints(GetSafeHwnd(), nullptr, reinterpret_cast<win::POINT*>(&hover), 2);
    m_strTipText = text;
    // The text goes first, because Activate measures it to size the window.
    m_wndTip.SetTipText(text, rect);
    m_wndTip.Activate(TRUE, item, valuePart);
    m_rcToolTip = hover;
    // A leave request works once, so it is made for each tip. The WM_MOUSELEAVE it brings passes
    // through relayToTip, which hides the tip even if the mouse left too fast for a last move to
    // arrive.
    win::TRACKMOUSEEVENT track{};
    track.dwFlags = win::TME_LEAVE;
    track.hwndTrack = GetSafeHwnd();
    win::TrackMouseEvent(&track);
}

BOOL CSTKPropertyGridView::hasFocusInside() const {
    const win::HWND focus = win::GetFocus();
    if (!focus)
        return FALSE;
    if (focus == GetSafeHwnd() || win::IsChild(GetSafeHwnd(), focus))
        return TRUE;
    // A popup is no child of the view, so focus in a window that the view owns is tested
    // separately.
    return win::GetWindow(focus, win::GW_OWNER) == GetSafeHwnd();
}

win::INT_PTR CSTKPropertyGridView::OnToolHitTest(win::CPoint point, void* toolInfo) const {
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!info || !GetSafeHwnd())
        return -1;
    // A hot button with a tooltip comes before the item it sits on. The returned ID tells one tool
    // from the next, and -1 means no tool.
    if (m_pHotButton && !m_pHotButton->GetTooltip().IsEmpty()) {
        CSTKToolTipContext::FillInToolInfo(info, GetSafeHwnd(), m_pHotButton->GetRect(),
                                           static_cast<win::UINT_PTR>(m_pHotButton->GetID()),
                                           m_pHotButton->GetTooltip());
        return m_pHotButton->GetID();
    }
    CSTKPropertyGridItem* item = ItemFromPoint(win::POINT{point.x, point.y});
    if (!item || item->GetTooltip().IsEmpty())
        return -1;
    CSTKToolTipContext::FillInToolInfoEx(info, GetSafeHwnd(), item->GetItemRect(),
                                         static_cast<win::UINT_PTR>(item->GetID()), item->GetTooltip(),
                                         item->GetTooltip(), item->GetDescription(), item);
    return static_cast<win::INT_PTR>(item->GetID());
}

// Input.

LRESULT CSTKPropertyGridView::onKeyDown(win::UINT key, win::LPARAM lParam) {
    CSTKPropertyGridItem* selected = GetSelectedItem();
    // A focused button takes all keys, but only while it belongs to the selected item; otherwise
    // the key is handled as usual.
    if (m_pFocusedButton && selected && m_pFocusedButton->GetItem() == selected) {
        m_pFocusedButton->OnKeyDown(key);
        return 0;
    }
    if ((key == win::VK_LEFT || key == win::VK_RIGHT) && viewKeyDown(win::VK_CONTROL)) {
        int step = key == win::VK_LEFT ? -kViewDividerStep : kViewDividerStep;
        // In a mirrored window x grows to the left, so the step is reversed to follow the arrow on
        // screen. From 100, Ctrl+Left gives 97 normally and 103 when mirrored.
        if (win::GetWindowLongPtr(GetSafeHwnd(), win::GWL_EXSTYLE) & static_cast<win::LONG_PTR>(STKWsExLayoutRtl))
            step = -step;
        SetDividerPos(GetDividerPos() + step);
        // The value area has moved with the divider, so the item is selected again to adapt to it.
        if (selected)
            selected->OnSelect();
        win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
        return 0;
    }
    if (selected) {
        // Enter toggles whatever is expandable, while the arrows also need children and a state
        // that would change. Right on an expanded item thus falls through to the item and then to
        // the list box, which moves the selection.
        const BOOL expandable = selected->HasChilds() && selected->IsExpandable();
        if (key == win::VK_RETURN && selected->IsExpandable()) {
            if (selected->IsExpanded())
                selected->Collapse();
            else
                selected->Expand();
            return 0;
        }
        if (key == win::VK_RIGHT && expandable && !selected->IsExpanded()) {
            selected->Expand();
            return 0;
        }
        if (key == win::VK_LEFT && expandable && selected->IsExpanded()) {
            selected->Collapse();
            return 0;
        }
        if (key == win::VK_F4) {
            if (CSTKPropertyGridInplaceButton* combo = selected->GetInplaceButtons()->Find(STK_GRID_BUTTON_COMBO)) {
                selected->OnInplaceButtonDown(combo);
                return 0;
            }
        }
        if (selected->OnKeyDown(key))
            return 0;
    }
    const LRESULT result = CListBox::WindowProc(win::WM_KEYDOWN, key, lParam);
    // Catches a move of the current row that has not been reported yet. If the list box's
    // notification already ran OnSelectionChanged, the two agree and nothing runs twice. The
    // handle is tested because a handler may have destroyed the window.
    if (GetSafeHwnd() && GetSelectedItem() != m_pSelected)
        OnSelectionChanged();
    return result;
}

LRESULT CSTKPropertyGridView::onChar(win::UINT ch, win::LPARAM lParam) {
    // Characters are dropped during a divider drag, when another window has the focus, and, except
    // for Tab, while a button in the row is focused.
    if (m_bTracking || (m_pFocusedButton && ch != win::VK_TAB) || win::GetFocus() != GetSafeHwnd())
        return 0;
    CSTKPropertyGridItem* selected = GetSelectedItem();
    // With an item selected, plus and minus are used up even if it has nothing to expand, so they
    // reach neither the item nor the list box's search.
    if (selected && (ch == '+' || ch == '-')) {
        if (selected->HasChilds() && selected->IsExpandable()) {
            if (ch == '+' && !selected->IsExpanded())
                selected->Expand();
            else if (ch == '-' && selected->IsExpanded())
                selected->Collapse();
        }
        return 0;
    }
    if (ch == win::VK_TAB) {
        // The grid decides where Tab goes. Shift reverses the direction, and a focused button
        // changes the starting point passed along.
        if (m_pGrid) {
            const BOOL shift = viewKeyDown(win::VK_SHIFT);
            if (m_pFocusedButton)
                m_pGrid->OnNavigate(shift ? 4 : 1, !shift, selected);
            else
                m_pGrid->OnNavigate(0, !shift, selected);
        }
        return 0;
    }
    // Enter on an item with children is kept from the item's OnChar.
    if (!selected || (ch == win::VK_RETURN && selected->HasChilds()))
        return CListBox::WindowProc(win::WM_CHAR, ch, lParam);
    if (!selected->OnChar(ch))
        return CListBox::WindowProc(win::WM_CHAR, ch, lParam);
    return 0;
}

LRESULT CSTKPropertyGridView::onScroll(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (GetCount() == 0)
        return 0;
    struct Kept {
        win::HWND hwnd;
        win::RECT rect;
    };
    // Visible child windows, such as an open editor, must travel with their rows, so their places
    // are noted in client coordinates before the list scrolls.
    std::vector<Kept> kept;
    for (win::HWND child = win::GetWindow(GetSafeHwnd(), win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        if (!(win::GetWindowLongPtr(child, win::GWL_STYLE) & win::WS_VISIBLE))
            continue;
        win::RECT r{};
        win::GetWindowRect(child, &r);
        win::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<win::POINT*>(&r), 2);
        kept.push_back(Kept{child, r});
    }
    win::RECT before{};
    GetItemRect(0, &before);
    // Drawing is off until the children have been moved along, or the rows and the children would
    // be seen apart.
    SendMessage(win::WM_SETREDRAW, FALSE, 0);
    const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
    SendMessage(win::WM_SETREDRAW, TRUE, 0);
    win::RECT after{};
    GetItemRect(0, &after);
    // Row 0 measures the scroll distance even when it is out of view. If its top goes from 0 to
    // -34, a child at y = 51 moves to 17.
    const int dy = after.top - before.top;
    if (dy != 0)
        for (const Kept& k : kept)
            win::SetWindowPos(k.hwnd, nullptr, k.rect.left, k.rect.top + dy, 0, 0,
                              win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOSIZE);
    // Switching drawing back on doesn't repaint by itself, so everything is redrawn at once,
    // including the children and the frame with its scroll bar.
    win::RedrawWindow(GetSafeHwnd(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_FRAME);
    return result;
}

// The in-place tip goes when the mouse leaves what it shows, on a key or a
// click.
void CSTKPropertyGridView::relayToTip(win::UINT message) {
    // Hiding the tip can send messages to the view, which would enter this method again; the flag
    // stops that.
    if (!m_wndTip.GetSafeHwnd() || m_bRelaying)
        return;
    m_bRelaying = TRUE;
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    const win::RECT& r = m_rcToolTip;
    const bool outside = !(cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom);
    if (outside || m_pHotButton)
        hideTip();
    // After a wheel turn, the same text may be shown again.
    if (message == win::WM_MOUSEWHEEL)
        m_strTipText.Empty();
    // Unlike hideTip, this keeps the remembered text. The tip therefore doesn't pop up again on
    // the next mouse move over the same cell after a key or click.
    if (CSTKToolTipContext::EndsInPlaceTip(message))
        m_wndTip.Activate(FALSE);
    m_bRelaying = FALSE;
}

LRESULT CSTKPropertyGridView::onGetObject(win::WPARAM wParam, win::LPARAM lParam) {
    // Cut down to 32 bits before comparing, because the negative object ID may arrive without sign
    // extension in a 64-bit lParam.
    if (static_cast<long>(lParam) == OBJID_CLIENT) {
        // The extra reference holds the object while LresultFromObject prepares the answer, which
        // takes what references it needs for itself.
        GetAccessibleFace()->AddRef();
        const LRESULT answer = LresultFromObject(IID_IAccessible, wParam, GetAccessibleFace());
        GetAccessibleFace()->Release();
        return answer;
    }
    return CListBox::WindowProc(win::WM_GETOBJECT, wParam, lParam);
}

LRESULT CSTKPropertyGridView::onEraseBkgnd(win::WPARAM wParam) {
    if (CSTKPropertyGridPaintManager* paint = GetPaintManager()) {
        win::CDC dc;
        dc.Attach(reinterpret_cast<win::HDC>(wParam));
        paint->FillPropertyGridView(&dc);
        // The device context belongs to the sender of the message, so it is detached before the
        // wrapper's destructor could delete it.
        dc.Detach();
    }
    return TRUE;
}

LRESULT CSTKPropertyGridView::onNcCalcSize(win::WPARAM wParam, win::LPARAM lParam) {
    const LRESULT result = CListBox::WindowProc(win::WM_NCCALCSIZE, wParam, lParam);
    // With wParam set, lParam points to a structure that starts with a rectangle, which holds the
    // new client area after the base call.
    if (wParam == 0 || !lParam)
        return result;
    if (CSTKPropertyGridPaintManager* paint = GetPaintManager()) {
        auto* rect = reinterpret_cast<win::RECT*>(lParam);
        paint->DrawPropertyGridBorder(nullptr, *rect, TRUE);
    }
    return result;
}

LRESULT CSTKPropertyGridView::onNcPaint(win::WPARAM wParam, win::LPARAM lParam) {
    // The list box paints its frame first, so the border drawn next is not overwritten.
    const LRESULT result = CListBox::WindowProc(win::WM_NCPAINT, wParam, lParam);
    if (CSTKPropertyGridPaintManager* paint = GetPaintManager()) {
        win::RECT r{};
        GetWindowRect(&r);
        // A window DC has its origin at the window's corner, so the screen rectangle is moved to
        // 0, 0.
        win::RECT local{0, 0, r.right - r.left, r.bottom - r.top};
        win::CDC dc;
        dc.Attach(win::GetWindowDC(GetSafeHwnd()));
        paint->DrawPropertyGridBorder(&dc, local, FALSE);
        // The DC came from GetWindowDC and has to be released, not deleted, hence the detach
        // first.
        win::ReleaseDC(GetSafeHwnd(), dc.Detach());
    }
    return result;
}

// Over the divider the cursor is the sizing one.
LRESULT CSTKPropertyGridView::onSetCursor(win::WPARAM wParam, win::LPARAM lParam) {
    // The low word is the hit-test code; over the scroll bar or border the list box picks the
    // cursor.
    if (win::LOWORD(lParam) == static_cast<win::WORD>(win::HTCLIENT)) {
        win::POINT p{};
        win::GetCursorPos(&p);
        win::ScreenToClient(GetSafeHwnd(), &p);
        if (IsDividerHit(p.x)) {
            win::SetCursor(m_hCursor);
            return TRUE;
        }
    }
    return CListBox::WindowProc(win::WM_SETCURSOR, wParam, lParam);
}

LRESULT CSTKPropertyGridView::onLButtonDown(win::WPARAM wParam, win::LPARAM lParam) {
    const win::POINT p = viewPoint(lParam);
    // A press on the divider starts a drag and leaves the selection alone. Capture keeps the moves
    // coming when the mouse leaves the window, until onLButtonUp or WM_CAPTURECHANGED ends the
    // drag.
    if (IsDividerHit(p.x)) {
        win::SetFocus(GetSafeHwnd());
        win::SetCapture(GetSafeHwnd());
        if (CSTKPropertyGridItem* selected = GetSelectedItem())
            selected->OnValidateEdit();
        m_bTracking = TRUE;
        return 0;
    }
    CSTKPropertyGridItem* item = ItemFromPoint(p);
    if (item) {
        win::SetFocus(GetSafeHwnd());
        // Taking the focus can end an edit, which may refuse to let go or change the rows. The
        // click goes on only if the focus really arrived, and reaches the item only if it is still
        // under the mouse.
        if (win::GetFocus() != GetSafeHwnd())
            return 0;
        if (ItemFromPoint(p) == item && item->OnLButtonDown(static_cast<win::UINT>(wParam), p))
            return 0;
    }
    const LRESULT result = CListBox::WindowProc(win::WM_LBUTTONDOWN, wParam, lParam);
    if (GetSafeHwnd() && GetSelectedItem() != m_pSelected)
        OnSelectionChanged();
    return result;
}

// Moves the divider while it is dragged, else tracks the hot button and
// the tip.
LRESULT CSTKPropertyGridView::onMouseMove(win::WPARAM wParam, win::LPARAM lParam) {
    const win::POINT p = viewPoint(lParam);
    if (m_bTracking) {
        SetDividerPos(p.x);
        // The selected item's value area moves with the divider, so it is selected again on each
        // step of the drag.
        if (CSTKPropertyGridItem* selected = GetSelectedItem())
            selected->OnSelect();
        win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
        return 0;
    }
    CSTKPropertyGridItem* item = ItemFromPoint(p);
    CSTKPropertyGridInplaceButton* hot = item ? item->GetInplaceButtons()->HitTest(p) : nullptr;
    // A leave request is made whenever the hot button changes, so that WM_MOUSELEAVE can clear it
    // when the mouse goes out.
    if (hot != m_pHotButton) {
        SetHotButton(hot);
        win::TRACKMOUSEEVENT track{};
        track.dwFlags = win::TME_LEAVE;
        track.hwndTrack = GetSafeHwnd();
        win::TrackMouseEvent(&track);
    }
    ShowToolTip(p);
    return CListBox::WindowProc(win::WM_MOUSEMOVE, wParam, lParam);
}

LRESULT CSTKPropertyGridView::onLButtonUp(win::WPARAM wParam, win::LPARAM lParam) {
    if (m_bTracking) {
        // Cleared first, since releasing the capture sends WM_CAPTURECHANGED back to this window.
        m_bTracking = FALSE;
        if (win::GetCapture() == GetSafeHwnd())
            win::ReleaseCapture();
        return 0;
    }
    if (CSTKPropertyGridItem* item = ItemFromPoint(viewPoint(lParam)))
        item->OnLButtonUp(static_cast<win::UINT>(wParam), viewPoint(lParam));
    return CListBox::WindowProc(win::WM_LBUTTONUP, wParam, lParam);
}

LRESULT CSTKPropertyGridView::onLButtonDblClk(win::WPARAM wParam, win::LPARAM lParam) {
    const LRESULT result = CListBox::WindowProc(win::WM_LBUTTONDBLCLK, wParam, lParam);
    const win::POINT p = viewPoint(lParam);
    if (CSTKPropertyGridItem* item = ItemFromPoint(p)) {
        // The handler may remove the item from the tree; the reference keeps it valid for the test
        // and the notification after it.
        item->InternalAddRef();
        item->OnLButtonDblClk(static_cast<win::UINT>(wParam), p);
        // The grid is told only if the window survived and the item is still under the mouse.
        if (GetSafeHwnd() && ItemFromPoint(p) == item)
            SendNotifyMessage(STK_GRID_DBLCLICK, reinterpret_cast<win::LPARAM>(item));
        item->InternalRelease();
    }
    return result;
}

LRESULT CSTKPropertyGridView::onRButtonDown(win::WPARAM wParam, win::LPARAM lParam) {
    const LRESULT result = CListBox::WindowProc(win::WM_RBUTTONDOWN, wParam, lParam);
    if (GetSafeHwnd() && GetSelectedItem() != m_pSelected)
        OnSelectionChanged();
    const win::POINT p = viewPoint(lParam);
    if (CSTKPropertyGridItem* item = ItemFromPoint(p)) {
        item->OnRButtonDown(static_cast<win::UINT>(wParam), p);
        // The item's handler may have changed the rows, so the grid hears of the click only if the
        // same item is still there.
        if (GetSafeHwnd() && ItemFromPoint(p) == item)
            SendNotifyMessage(STK_GRID_RCLICK, reinterpret_cast<win::LPARAM>(item));
    }
    return result;
}

// Alt+Down and Alt+Up open the selected item's combo button.
LRESULT CSTKPropertyGridView::onSysKeyDown(win::WPARAM wParam, win::LPARAM lParam) {
    if (wParam == static_cast<win::WPARAM>(win::VK_DOWN) || wParam == static_cast<win::WPARAM>(win::VK_UP)) {
        CSTKPropertyGridItem* selected = GetSelectedItem();
        CSTKPropertyGridInplaceButton* combo =
            selected ? selected->GetInplaceButtons()->Find(STK_GRID_BUTTON_COMBO) : nullptr;
        if (combo)
            selected->OnInplaceButtonDown(combo);
    }
    return CListBox::WindowProc(win::WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT CSTKPropertyGridView::onFocusChange(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Gaining focus clears the button as well as losing it, so a button must be set after the
    // focus has moved.
    m_pFocusedButton = nullptr;
    win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    return CListBox::WindowProc(message, wParam, lParam);
}

LRESULT CSTKPropertyGridView::onSize(win::WPARAM wParam, win::LPARAM lParam) {
    const LRESULT result = CListBox::WindowProc(win::WM_SIZE, wParam, lParam);
    // Reaches the selected item's OnSelect even when the selection is the same, because a new
    // width can move a proportional divider and the value area with it.
    OnSelectionChanged();
    win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    return result;
}

// One line a message; the rest go to the list box.
LRESULT CSTKPropertyGridView::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Tips see the message before its handler, which may change the rows or destroy the window.
    relayToTip(message);
    if (m_pGrid)
        m_pGrid->GetToolTipContext()->FilterToolTipMessage(this, message, wParam, lParam);
    switch (message) {
    case win::WM_GETDLGCODE: return kViewDlgCode;
    case win::WM_GETOBJECT: return onGetObject(wParam, lParam);
    case win::WM_ERASEBKGND: return onEraseBkgnd(wParam);
    case win::WM_NCCALCSIZE: return onNcCalcSize(wParam, lParam);
    case win::WM_NCPAINT: return onNcPaint(wParam, lParam);
    case win::WM_SETCURSOR: return onSetCursor(wParam, lParam);
    case win::WM_LBUTTONDOWN: return onLButtonDown(wParam, lParam);
    case win::WM_MOUSEMOVE: return onMouseMove(wParam, lParam);
    // The list box still gets this message after the hot button is cleared.
    case win::WM_MOUSELEAVE: SetHotButton(nullptr); break;
    case win::WM_LBUTTONUP: return onLButtonUp(wParam, lParam);
    // Covers capture taken away by another window: the drag ends and the divider stays where it
    // last was.
    case win::WM_CAPTURECHANGED: m_bTracking = FALSE; break;
    case win::WM_LBUTTONDBLCLK: return onLButtonDblClk(wParam, lParam);
    case win::WM_RBUTTONDOWN: return onRButtonDown(wParam, lParam);
    case win::WM_KEYDOWN: return onKeyDown(static_cast<win::UINT>(wParam), lParam);
    case win::WM_SYSKEYDOWN: return onSysKeyDown(wParam, lParam);
    case win::WM_CHAR: return onChar(static_cast<win::UINT>(wParam), lParam);
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS: return onFocusChange(message, wParam, lParam);
    case win::WM_VSCROLL:
    case win::WM_MOUSEWHEEL: return onScroll(message, wParam, lParam);
    case win::WM_SIZE: return onSize(wParam, lParam);
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

BOOL CSTKPropertyGridView::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, LRESULT* result) {
    // The list box's own notification, passed back by the parent, is the usual way a new row
    // selection gets here. TRUE marks it as handled.
    if (message == win::WM_COMMAND && win::HIWORD(wParam) == win::LBN_SELCHANGE) {
        OnSelectionChanged();
        return TRUE;
    }
    return CListBox::OnChildNotify(message, wParam, lParam, result);
}

}  // namespace VNT
