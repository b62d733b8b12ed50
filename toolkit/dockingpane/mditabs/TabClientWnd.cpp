/*
 * Keeps strips of tabs in step with the child windows of an MDI client. Attach subclasses the
 * frame's client; its window procedure passes the MDI messages on and then calls UpdateContents,
 * which walks the children and adds, recaptions or drops tabs. The tabs sit in a lone strip with
 * its own window, in groups drawn by the client, or in a group that an outside control owns. A
 * click goes the other way: ActivateChild sends WM_MDIACTIVATE, and the next sync settles the
 * selection. Layouts wanted during a sync are only flagged and run once at its end.
 */
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"

#include "platform/comctl/mdi/MdiClient.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "platform/gdi/images/ImageLists.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>
#include <utility>

namespace VNT {

namespace {

using namespace win;

constexpr const char* kMdiTabStripClass = "VntMdiTabStrip";
// Buttons are looked up by id, and UpdateFlags uses 0 and 1 for the arrows. A new button id must
// therefore differ from 0, 1, 2 and 4.
constexpr UINT kMdiTabActiveFilesId = 4;
constexpr UINT kMdiTabCloseId = 2;
constexpr UINT kMdiTabActiveFilesTip = 9185;
constexpr UINT kMdiTabPrintClient = 0x0318;       // draw the client area into wParam's DC
constexpr DWORD kMdiTabExLayoutRtl = 0x00400000;  // right-to-left window layout

// The text a child answers to one of the tab messages (NULL or empty for
// none).
CString mdiTabAskText(HWND child, UINT message, WPARAM wParam) {
    // The child's answer is read as a pointer in this process, so the child must keep the text
    // alive until it has been copied into the CString here.
    const auto* text = reinterpret_cast<const char*>(::win::SendMessage(child, message, wParam, 0));
    return text ? CString(text) : CString();
}

CDocument* mdiTabDocument(CWnd* child) {
    // Only a frame window is asked for a document. Any other child gives null, and the callers go
    // on to their next source of text.
    auto* frame = child && child->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(child) : nullptr;
    return frame ? frame->GetActiveDocument() : nullptr;
}

bool mdiTabIsMdiChild(HWND hwnd) {
    // The handle must be live and carry WS_EX_MDICHILD; AddChild refuses a tab to any other
    // window.
    return hwnd && IsWindow(hwnd) && (GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// One strip.

CSTKTabClientWnd::CWorkspace::~CWorkspace() = default;

// Inserts a tab and gives it its caption, but leaves m_hWnd unset: UpdateContents fills that in
// right after. Null means the window is not an MDI child and gets no tab.
CSTKTabManagerItem* CSTKTabClientWnd::CWorkspace::AddChild(CWnd* child) {
    if (!child || !mdiTabIsMdiChild(child->GetSafeHwnd()))
        return nullptr;
    // The default place is the end. With five tabs and the one at index 2 selected, position 1
    // inserts at 0, position 2 at 3, and any other value at 5.
    int index = GetItemCount();
    const int position = m_pTabClientWnd ? m_pTabClientWnd->m_nNewTabPosition : 0;
    if (position == 1)
        index = 0;
    else if (position == 2)
        index = GetCurSel() + 1;
    CSTKTabManagerItem* item = InsertItem(index, nullptr);
    if (item && m_pTabClientWnd)
        item->SetCaption(m_pTabClientWnd->GetItemText(child));
    return item;
}

// The window handle is what ties a tab to its child, so this lookup is how each sync recognises
// the tabs that already exist.
CSTKTabManagerItem* CSTKTabClientWnd::CWorkspace::FindItem(HWND hwnd) const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItem(i)->m_hWnd == hwnd)
            return GetItem(i);
    return nullptr;
}

HICON CSTKTabClientWnd::CWorkspace::GetItemIcon(const CSTKTabManagerItem* item) const {
    return m_pTabClientWnd ? m_pTabClientWnd->GetItemIcon(item) : nullptr;
}

int CSTKTabClientWnd::CWorkspace::GetItemImage(const CSTKTabManagerItem* item) const {
    // The strip's image index only says whether there is an icon; the icon
    // itself is a handle and goes through GetItemIcon.
    return GetItemIcon(item) ? 0 : -1;
}

COLORREF CSTKTabClientWnd::CWorkspace::GetItemColor(const CSTKTabManagerItem* item) const {
    // The value -1 means that the child named no colour; the base class then picks one.
    const COLORREF color = m_pTabClientWnd ? m_pTabClientWnd->GetItemColor(item) : static_cast<COLORREF>(-1);
    return color == static_cast<COLORREF>(-1) ? CSTKTabManager::GetItemColor(item) : color;
}

CString CSTKTabClientWnd::CWorkspace::GetItemTooltip(const CSTKTabManagerItem* item) const {
    return m_pTabClientWnd ? m_pTabClientWnd->GetItemTooltip(item) : CSTKTabManager::GetItemTooltip(item);
}

CSTKTabPaintManager* CSTKTabClientWnd::CWorkspace::GetPaintManager() const {
    return m_pTabClientWnd ? m_pTabClientWnd->m_pPaintManager : nullptr;
}

// During a sync the request is only noted, and UpdateContents lays out once when it is done. Ten
// tabs added in one sync thus need one layout instead of ten.
void CSTKTabClientWnd::CWorkspace::Reposition() {
    if (!m_pTabClientWnd)
        return;
    if (m_pTabClientWnd->m_bUpdating)
        m_pTabClientWnd->m_bRepositionPending = TRUE;
    else
        m_pTabClientWnd->Reposition();
}

// A group has no window of its own, so the client window is invalidated in its place.
// CSingleWorkspace overrides this to invalidate its own strip window.
void CSTKTabClientWnd::CWorkspace::RedrawControl(const RECT* rect, BOOL) {
    if (m_pTabClientWnd && !m_pTabClientWnd->m_bUpdating && m_pTabClientWnd->GetSafeHwnd())
        InvalidateRect(m_pTabClientWnd->GetSafeHwnd(), rect, FALSE);
}

// The flag lives in the client, so that all its groups share one setting. A strip without a client
// falls back to the base class's own value.
BOOL CSTKTabClientWnd::CWorkspace::IsAllowReorder() const {
    return m_pTabClientWnd ? m_pTabClientWnd->m_bAllowReorder : CSTKTabManager::IsAllowReorder();
}

void CSTKTabClientWnd::CWorkspace::SetAllowReorder(BOOL allow) {
    if (m_pTabClientWnd)
        m_pTabClientWnd->m_bAllowReorder = allow;
    else
        CSTKTabManager::SetAllowReorder(allow);
}

BOOL CSTKTabClientWnd::CWorkspace::IsDrawStaticFrame() const {
    if (m_pTabClientWnd && m_pTabClientWnd->m_bGroupsEnabled)
        return FALSE;
    return CSTKTabManager::IsDrawStaticFrame();
}

// The result says whether the strip shows icons at all, not whether one was drawn. A null item
// asks just that question, and a tab without an icon still gives TRUE.
BOOL CSTKTabClientWnd::CWorkspace::DrawIcon(CDC* dc, POINT pt, CSTKTabManagerItem* item, BOOL draw, SIZE& size) {
    CSTKTabPaintManager* painter = GetPaintManager();
    if (!painter || !painter->m_bShowIcons)
        return FALSE;
    if (!item)
        return TRUE;
    if (draw && dc) {
        if (HICON icon = GetItemIcon(item))
            DrawIconEx(dc->m_hDC, pt.x, pt.y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
    }
    return TRUE;
}

void CSTKTabClientWnd::CWorkspace::OnItemClick(CSTKTabManagerItem* item) {
    if (!item || !item->m_hWnd || !m_pTabClientWnd)
        return;
    CWnd* child = CWnd::FromHandle(item->m_hWnd);
    // The activation is sent, not posted, so the child's own handlers have run by the next line.
    // The focus is read afterwards for that reason, and the handle is tested again before it is
    // used.
    m_pTabClientWnd->ActivateChild(child);
    const HWND focus = GetFocus();
    // The focus may be in a popup whose owner is a control inside the child. Counting the owner as
    // inside keeps SetFocus from pulling the focus out of that popup.
    const HWND owner = focus ? ::win::GetWindow(focus, GW_OWNER) : nullptr;
    const bool inside = focus && (focus == item->m_hWnd || ::win::IsChild(item->m_hWnd, focus) ||
                                  (owner && ::win::IsChild(item->m_hWnd, owner)));
    if (!inside && IsWindow(item->m_hWnd))
        ::win::SetFocus(item->m_hWnd);
}

BOOL CSTKTabClientWnd::CWorkspace::OnBeforeItemClick(CSTKTabManagerItem* item) {
    return m_pTabClientWnd ? m_pTabClientWnd->OnBeforeItemClick(item) : TRUE;
}

void CSTKTabClientWnd::CWorkspace::OnNavigateButtonClick(CSTKTabManagerNavigateButton* button) {
    if (!button || button->GetID() != kMdiTabCloseId || !m_pTabClientWnd)
        return;
    // A close button on a tab names its own tab; the strip's common button has none and means the
    // selected one. The tab is not deleted here, since the child may refuse WM_CLOSE. The next
    // sync drops it if the window is gone or hidden.
    CSTKTabManagerItem* item = button->GetItem() ? button->GetItem() : GetSelectedItem();
    if (!item || !item->m_hWnd)
        return;
    // The idle message comes after the close: a child that only hides
    // itself loses its tab then as well.
    if (m_pTabClientWnd->GetSafeHwnd())
        ::win::PostMessage(m_pTabClientWnd->GetSafeHwnd(), WM_IDLEUPDATECMDUI, 0, 0);
    ::win::SendMessage(item->m_hWnd, WM_CLOSE, 0, 0);
}

BOOL CSTKTabClientWnd::CWorkspace::IsMouseLocked() const { return FALSE; }

CWnd* CSTKTabClientWnd::CWorkspace::GetWindow() const { return m_pTabClientWnd; }

// ---------------------------------------------------------------------------
// The strip's own window.

CSTKTabClientWnd::CSingleWorkspace::~CSingleWorkspace() {
    // The window goes while this object is still a CSingleWorkspace, so the messages that
    // DestroyWindow sends still reach this class's WindowProc. Once the base destructors run, that
    // override can no longer be called.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CSTKTabClientWnd::CSingleWorkspace::RedrawControl(const RECT* rect, BOOL) {
    if (m_pTabClientWnd && !m_pTabClientWnd->m_bUpdating && GetSafeHwnd())
        InvalidateRect(GetSafeHwnd(), rect, FALSE);
}

// Offers a button press to the parent frame before the strip sees it. A nonzero answer swallows
// the press, so neither the selection nor the click flags change. The lParam holds the point in
// the strip's client coordinates.
BOOL CSTKTabClientWnd::CSingleWorkspace::PreTranslateMessage(MSG* msg) {
    switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
        if (HWND parent = ::win::GetParent(GetSafeHwnd()))
            if (::win::SendMessage(parent, STK_WM_MDITAB_BUTTONDOWN, msg->message, msg->lParam))
                return TRUE;
        break;
    default: break;
    }
    return CWnd::PreTranslateMessage(msg);
}

INT_PTR CSTKTabClientWnd::CSingleWorkspace::OnToolHitTest(CPoint point, void* toolInfo) const {
    // MFC declares OnToolHitTest const, while the hit test is called through a non-const pointer.
    auto* self = const_cast<CSingleWorkspace*>(this);
    return self->PerformToolHitTest(m_hWnd, point, static_cast<STKToolInfo*>(toolInfo));
}

// Draws the whole strip for both WM_PAINT and the print message, so the two give the same picture.
void CSTKTabClientWnd::CSingleWorkspace::paintStrip(HDC target) {
    RECT rc{};
    ::win::GetClientRect(m_hWnd, &rc);
    CSTKBufferDC buffer(target, rc);
    // The MDI client shows through: the strip draws around it only.
    if (m_pTabClientWnd && m_pTabClientWnd->GetSafeHwnd() && ::win::IsWindowVisible(m_pTabClientWnd->GetSafeHwnd())) {
        RECT client{};
        ::win::GetWindowRect(m_pTabClientWnd->GetSafeHwnd(), &client);
        // Passing exactly two points makes MapWindowPoints treat them as a rectangle, which keeps
        // left and right in order when the strip's window is mirrored for right-to-left layout.
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&client), 2);
        // The client's area is cut out of both device contexts: out of the buffer so that nothing
        // is drawn there, and out of the target so that copying the buffer leaves the client's
        // pixels alone.
        ExcludeClipRect(buffer.m_hDC, client.left, client.top, client.right, client.bottom);
        ExcludeClipRect(target, client.left, client.top, client.right, client.bottom);
    }
    if (CSTKTabPaintManager* painter = GetPaintManager())
        painter->DrawTabControl(this, &buffer, rc);
}

LRESULT CSTKTabClientWnd::CSingleWorkspace::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Counts how many calls of this window procedure are on the stack. removeWorkspace reads the
    // count, because deleting the strip while it is above zero would destroy the object under its
    // own running method. The destructor lowers it on every return path.
    struct DispatchScope {
        int& depth;
        explicit DispatchScope(int& d) : depth(d) { ++depth; }
        ~DispatchScope() { --depth; }
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;
    } scope(m_nDispatch);
    // The tooltip context sees each message first, before the cases below return early.
    if (m_pTabClientWnd && m_pTabClientWnd->m_pToolTipContext)
        m_pTabClientWnd->m_pToolTipContext->FilterToolTipMessage(this, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(m_hWnd, &ps);
        paintStrip(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case kMdiTabPrintClient: paintStrip(reinterpret_cast<HDC>(wParam)); return 1;
    // The background is reported as erased because paintStrip covers the strip itself; a separate
    // erase would only flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_GETOBJECT:
        // The cast to a 32-bit long matters in 64-bit builds: OBJID_CLIENT is negative, and the
        // lParam may arrive without its sign extended.
        if (static_cast<long>(lParam) == OBJID_CLIENT)
            return onGetObject(wParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (m_pTabClientWnd) {
            // Both flags must be set before PerformClick. The click activates a child, which calls
            // UpdateContents; with syncs suspended, that call cannot delete the tab that is still
            // being handled. WM_IDLEUPDATECMDUI in the client clears both flags and runs the sync
            // that was held back.
            m_pTabClientWnd->m_bClickPending = TRUE;
            m_pTabClientWnd->m_bSyncSuspended = TRUE;
        }
        PerformClick(m_hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, FALSE);
        return 0;
    case WM_MOUSEMOVE: PerformMouseMove(m_hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    // The point (-1, -1) lies outside every tab, so this clears the hot state through the same
    // path as an ordinary move.
    case WM_MOUSELEAVE: PerformMouseMove(m_hWnd, POINT{-1, -1}); return 0;
    // The press ends here and does not reach the default handling; the frame has already been
    // offered it in PreTranslateMessage.
    case WM_RBUTTONDOWN: return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The active-files button.

CSTKTabClientWnd::CNavigateButtonActiveFiles::CNavigateButtonActiveFiles(CSTKTabManager* owner,
                                                                         CSTKTabClientWnd* client)
    : CSTKTabManagerNavigateButton(owner, kMdiTabActiveFilesId, 0, kMdiTabActiveFilesTip), m_pClient(client) {}

// Works out whether the tabs fit before the base class gets the header, which it receives by
// reference and may change.
void CSTKTabClientWnd::CNavigateButtonActiveFiles::Reposition(RECT& header) {
    CSTKTabPaintManager* painter = m_pManager->GetPaintManager();
    if (painter && painter->GetAppearanceSet()) {
        const RECT margin = painter->GetAppearanceSet()->GetHeaderMargin();
        const SIZE size = GetSize();
        const int length = m_pManager->GetRectLength(header);
        // With a header 300 long, a button 14 wide and margins of 2 and 2, 282 remain: tabs of 290
        // in total set the overflow flag, tabs of exactly 282 do not.
        m_bOverflow = length - size.cx - margin.right - margin.left < m_pManager->GetItemsLength() ? TRUE : FALSE;
    }
    CSTKTabManagerNavigateButton::Reposition(header);
}

void CSTKTabClientWnd::CNavigateButtonActiveFiles::DrawEntry(CDC* dc, RECT rc) {
    // The shape is built around the middle of the rectangle. For (0, 0, 14, 14) the centre is (7,
    // 7), and the arrow runs from (3, 7) to (10, 7) with its tip at y 10. The overflow bar above
    // it spans (3, 3) to (11, 5).
    const int cx = (rc.left + rc.right) / 2;
    const int cy = (rc.top + rc.bottom) / 2;
    const POINT points[] = {{cx - 4, cy}, {cx - 1, cy + 3}, {cx, cy + 3}, {cx + 3, cy}};
    Polygon(dc->m_hDC, points, 4);
    if (m_bOverflow)
        Rectangle(dc->m_hDC, cx - 4, cy - 4, cx + 4, cy - 2);
}

// Shows a menu of all the strip's tabs and activates the chosen one. The call returns only after
// the menu has closed, and tabs may come and go in the meantime. Nothing happens without command
// bars or while they are being customised.
void CSTKTabClientWnd::CNavigateButtonActiveFiles::PerformClick(HWND hwnd, POINT) {
    CSTKCommandBars* bars = m_pClient ? m_pClient->GetCommandBars() : nullptr;
    if (!bars || bars->IsCustomizeMode())
        return;
    CSTKTabManager* strip = m_pManager;
    // The pressed state is set before the redraw, so the button looks held down for as long as the
    // menu is open.
    m_bPressed = TRUE;
    strip->RedrawControl(nullptr, FALSE);
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(bars);
    if (popup) {
        // The tabs' icons go into an image manager of the popup's own,
        // numbered from 1; a tab with the previous tab's icon shares it.
        auto* images = new CSTKImageManager;
        popup->SetImageManager(images);
        // This drops the reference from creation. The uses of images below rest on the popup's own
        // reference, which lasts until the popup is released.
        images->InternalRelease();
        HICON previous = nullptr;
        int image = 0;
        // Command ids are the tab index plus one, because TrackPopupMenu returns 0 when nothing
        // was chosen.
        for (int i = 0; i < strip->GetItemCount(); ++i)
            if (CSTKControl* control = popup->GetControls()->Add(stkControlButton, i + 1)) {
                CSTKTabManagerItem* item = strip->GetItem(i);
                // Menus take a single ampersand as an accelerator mark, so a caption such as "R&D"
                // has to be passed as "R&&D" to show correctly.
                control->SetCaption(STKDoubleAmpersands(item->GetCaption()));
                control->SetDescription(CString());
                const HICON icon = m_pClient->GetItemIcon(item);
                // Only the icon stored last is compared. Four tabs with icons A, A, B and none get
                // the numbers 1, 1, 2 and 5, while A, B, A stores A twice, as 1 and 3. An icon
                // that could not be stored is treated like a missing one.
                if (icon && icon != previous && images->SetIcon(icon, static_cast<UINT>(image + 1))) {
                    previous = icon;
                    ++image;
                }
                // A tab without an icon takes a number no image has: its
                // command id would show another tab's icon.
                control->SetIconId(icon && icon == previous ? image : strip->GetItemCount() + 1);
            }
        POINT corner{m_rcButton.left, m_rcButton.bottom};
        RECT exclude = m_rcButton;
        // The button's rectangle is in strip coordinates. The client's ClientToScreen picks the
        // right window for both modes, and the two corners of the rectangle are converted one at a
        // time.
        m_pClient->ClientToScreen(&corner);
        m_pClient->ClientToScreen(reinterpret_cast<POINT*>(&exclude.left));
        m_pClient->ClientToScreen(reinterpret_cast<POINT*>(&exclude.right));
        // With TPM_RETURNCMD the choice comes back as a value instead of a command message. The
        // tab is then fetched again by index, not through a pointer kept from before the menu.
        const int chosen = CSTKCommandBars::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD,
                                                           corner.x, corner.y, m_pClient, &exclude);
        popup->InternalRelease();
        m_bPressed = FALSE;
        // The mouse was over the menu meanwhile, so the strip's old hot state is dropped before it
        // is drawn again.
        strip->PerformMouseMove(hwnd, POINT{-1, -1});
        strip->RedrawControl(nullptr, FALSE);
        // The list may have changed while the popup was open.
        if (CSTKTabManagerItem* item = chosen > 0 ? strip->GetItem(chosen - 1) : nullptr)
            if (!item->IsSelected() && item->m_hWnd)
                m_pClient->ActivateChild(CWnd::FromHandle(item->m_hWnd));
        return;
    }
    m_bPressed = FALSE;
}

// ---------------------------------------------------------------------------
// The drop target.

DROPEFFECT CSTKTabClientWnd::CTabClientDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState,
                                                               CPoint point) {
    return OnDragOver(wnd, data, keyState, point);
}

// Never accepts a drop. Its one effect is to activate the child whose tab is under the dragged
// data, so that the user can go on and drop inside that child.
DROPEFFECT CSTKTabClientWnd::CTabClientDropTarget::OnDragOver(CWnd* wnd, COleDataObject*, DWORD, CPoint point) {
    CSTKTabPaintManager* painter = m_pClient ? m_pClient->m_pPaintManager : nullptr;
    if (!painter || !painter->m_bSelectOnDragOver || !wnd)
        return DROPEFFECT_NONE;
    // The point is in the window's client coordinates; the tabs are hit in
    // the strip window's.
    CSTKTabManagerItem* item = nullptr;
    for (CWorkspace* workspace : m_pClient->m_arrWorkspace)
        if (workspace->GetWindow() == wnd && (item = workspace->HitTest(point)) != nullptr)
            break;
    // Drag-over calls keep coming while the mouse rests, so a tab that is already selected is not
    // activated again.
    if (item && item->m_hWnd && !item->IsSelected())
        m_pClient->ActivateChild(CWnd::FromHandle(item->m_hWnd));
    return DROPEFFECT_NONE;
}

// ---------------------------------------------------------------------------
// The client.

CSTKTabClientWnd::CSTKTabClientWnd() : m_pPaintManager(new CSTKTabPaintManager()) {
    m_pPaintManager->m_bBoldSelected = TRUE;
    // Registers this client with the paint manager; the destructor has to undo it with RemoveAtom
    // before it releases the manager.
    m_pPaintManager->AddAtom(this);
    m_pDropTarget = new CTabClientDropTarget(this);
    m_pToolTipContext = new CSTKToolTipContext;
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    m_hCursorVSplit = resources.LoadCursor(9970);
    m_hCursorHSplit = resources.LoadCursor(9971);
    m_hCursorDrop = resources.LoadCursor(9108);
    m_hCursorNoDrop = resources.LoadCursor(9109);
    // The new-group commands' icons: two 16-pixel images, green masked.
    CBitmap bitmap;
    if (resources.LoadBitmap(&bitmap, 9104)) {
        if (HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1)) {
            ImageList_AddMasked(list, static_cast<HBITMAP>(bitmap.GetSafeHandle()), RGB(0, 255, 0));
            const UINT ids[] = {STK_ID_TABGROUP_NEWHORIZONTAL, STK_ID_TABGROUP_NEWVERTICAL};
            // Two ids are handed over, so the bitmap must have given at least two images.
            if (ImageList_GetImageCount(list) >= 2)
                CSTKImageManager::Instance().SetIcons(list, ids, 2, SIZE{16, 16}, stkImageNormal);
            ImageList_Destroy(list);
        }
    }
}

// The order matters: the strips reach the paint manager through this client, so they go before it
// is released. After a Detach the two group calls find nothing left to do, but they are still
// needed when the client was never attached or its window died first.
CSTKTabClientWnd::~CSTKTabClientWnd() {
    if (m_pFrame)
        Detach();
    deleteWorkspaces();
    releaseControlWorkspace();
    m_pPaintManager->RemoveAtom(this);
    m_pPaintManager->InternalRelease();
    m_pPaintManager = nullptr;
    m_pDropTarget->Revoke();
    delete m_pDropTarget;
    m_pDropTarget = nullptr;
    m_pToolTipContext->InternalRelease();
    m_pToolTipContext = nullptr;
}

// Deletes the strips that removeWorkspace set aside, as soon as none of their window procedures is
// running. With all set, as deleteWorkspaces calls it, they go whatever their depth.
void CSTKTabClientWnd::reapRetired(bool all) {
    for (size_t i = 0; i < m_arrRetired.size();) {
        auto* single = dynamic_cast<CSingleWorkspace*>(m_arrRetired[i]);
        if (all || !single || single->m_nDispatch == 0) {
            delete m_arrRetired[i];
            // Erasing moves the next strip into slot i, so i advances only when a strip is kept.
            m_arrRetired.erase(m_arrRetired.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void CSTKTabClientWnd::releaseControlWorkspace() {
    // The control keeps its group but forgets this client.
    if (CWorkspace* control = m_pControlWorkspace) {
        // The link is cut on both sides before the control is told, so whatever it does in
        // OnClientReleased finds the two already separate.
        m_pControlWorkspace = nullptr;
        control->m_pTabClientWnd = nullptr;
        control->OnClientReleased();
    }
}

void CSTKTabClientWnd::deleteWorkspaces() {
    reapRetired(true);
    std::vector<CWorkspace*> groups;
    // The list is emptied before anything is deleted. Destroying a strip's window sends messages,
    // and code that runs from them must not find a group that is half gone.
    groups.swap(m_arrWorkspace);
    m_pFocusedWorkspace = nullptr;
    m_pDropWorkspace = nullptr;
    for (CWorkspace* group : groups) {
        if (group == m_pControlWorkspace) {
            // The control owns its group: only its tabs go.
            group->DeleteAllItems();
            continue;
        }
        // Without a client pointer, the strip's handlers skip everything that needs the client
        // while its window is being destroyed.
        group->m_pTabClientWnd = nullptr;
        delete group;
    }
}

BOOL CSTKTabClientWnd::Attach(CMDIFrameWnd* frame, BOOL enableGroups) {
    if (!frame)
        return FALSE;
    m_bGroupsEnabled = enableGroups;
    // A client window that already has a permanent CWnd belongs to another object and cannot be
    // subclassed a second time. An instance also serves one frame at a time, so a second Attach
    // fails until Detach.
    if (m_pFrame || !frame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) || !frame->m_hWndMDIClient ||
        !IsWindow(frame->m_hWndMDIClient) || CWnd::FromHandlePermanent(frame->m_hWndMDIClient))
        return FALSE;
    if (!SubclassWindow(frame->m_hWndMDIClient))
        return FALSE;
    m_pFrame = frame;
    // In group mode the client handles the mouse for the tabs itself, and Windows sends
    // double-click messages only to classes with CS_DBLCLKS. The style is set on the window class,
    // so it holds for every window of that class in the process.
    if (m_bGroupsEnabled)
        SetClassLongPtr(m_hWnd, GCL_STYLE, static_cast<LONG_PTR>(GetClassLongPtr(m_hWnd, GCL_STYLE) | CS_DBLCLKS));
    // This has to follow the assignment of m_pFrame, because the command bars, and through them
    // the theme, are found through the frame.
    UpdateTheme();
    m_pPaintManager->RefreshMetrics();
    // The client is first taken to zero size, so the frame layout that follows has a change of
    // size to apply.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOZORDER);
    Reposition();
    UpdateContents();
    return TRUE;
}

BOOL CSTKTabClientWnd::Detach() {
    if (!m_pFrame)
        return FALSE;
    // The groups go while the client is still subclassed, then the window gets its old procedure
    // back.
    m_pDropTarget->Revoke();
    deleteWorkspaces();
    releaseControlWorkspace();
    UnsubclassWindow();
    // The member is cleared before the layout runs, so calls that come back from it find the
    // client detached. The frame's window is tested because the frame may already be going down.
    CMDIFrameWnd* frame = m_pFrame;
    m_pFrame = nullptr;
    if (frame->GetSafeHwnd() && IsWindow(frame->GetSafeHwnd()))
        frame->RecalcLayout();
    return TRUE;
}

// Asks whoever holds the tabs for a new layout: the control for its own group, otherwise the
// frame. The frame's layout comes back through CalcWindowRect, where the strip is actually placed.
void CSTKTabClientWnd::Reposition() {
    m_bRepositionPending = FALSE;
    if (m_pControlWorkspace) {
        m_pControlWorkspace->RepositionHost();
        return;
    }
    if (m_bLayoutDisabled || !m_pFrame || !m_pFrame->GetSafeHwnd())
        return;
    ++m_nLayouts;
    m_pFrame->RecalcLayout();
}

void CSTKTabClientWnd::SetControlWorkspace(CWorkspace* workspace) {
    if (workspace == m_pControlWorkspace)
        return;
    // The groups go now; the next synchronisation makes them again in the
    // control or in the client.
    m_pDropTarget->Revoke();
    // This must run before m_pControlWorkspace changes. deleteWorkspaces compares against it to
    // tell the control's group, which it only empties, from the client's own groups, which it
    // deletes.
    deleteWorkspaces();
    if (m_pControlWorkspace)
        m_pControlWorkspace->m_pTabClientWnd = nullptr;
    m_pControlWorkspace = workspace;
    if (workspace)
        workspace->m_pTabClientWnd = this;
    // Only going back to the client needs a frame layout here, to make room for a strip in the
    // frame again.
    if (m_pFrame && m_pFrame->GetSafeHwnd() && !workspace)
        m_pFrame->RecalcLayout();
}

// Gives null when there is no frame or when it is a plain MFC one, so callers have to test the
// result.
CSTKCommandBars* CSTKTabClientWnd::GetCommandBars() const {
    auto* frame = dynamic_cast<CSTKMDIFrameWnd*>(m_pFrame);
    return frame ? frame->GetCommandBars() : nullptr;
}

// Maps the command bars' theme to the look of the tabs. Every sync calls this, so it returns at
// once while the theme stays the same; settings made on the paint manager by hand therefore last
// until the theme changes.
void CSTKTabClientWnd::UpdateTheme() {
    CSTKCommandBars* bars = GetCommandBars();
    if (!m_bFollowTheme || !bars || !bars->GetPaintManager())
        return;
    const int theme = bars->GetPaintManager()->GetCurrentTheme();
    if (theme == m_nLastTheme)
        return;
    CSTKTabPaintManager* p = m_pPaintManager;
    // These go back to their defaults first, so each case below names only what differs from them.
    p->m_bStaticFrame = FALSE;
    p->m_clientFrame = 0;
    p->m_bItemColors = FALSE;
    p->m_bHotTracking = FALSE;
    p->m_rcButtonMargin = RECT{0, 0, 0, 0};
    switch (theme) {
    case 1:
        p->SetAppearance(5);
        p->m_bStaticFrame = TRUE;
        p->m_clientFrame = 1;
        break;
    case 2:
        p->m_bDisableThemePalettes = FALSE;
        p->m_bItemColors = TRUE;
        p->m_bHotTracking = TRUE;
        p->SetAppearance(3);
        break;
    case 3:
        p->SetAppearance(0);
        p->SetColor(8);
        p->m_bHotTracking = TRUE;
        break;
    case 4:
        p->m_bStaticFrame = TRUE;
        p->m_clientFrame = 1;
        p->m_bDisableThemePalettes = TRUE;
        p->SetAppearance(3);
        p->SetColor(16);
        break;
    case 5:
        p->m_bDisableThemePalettes = FALSE;
        p->m_bItemColors = TRUE;
        p->m_bHotTracking = TRUE;
        p->SetAppearance(3);
        p->SetColor(32);
        break;
    case 6:
        p->m_bDisableThemePalettes = FALSE;
        p->m_bItemColors = FALSE;
        p->m_bHotTracking = TRUE;
        p->SetAppearance(10);
        p->m_rcButtonMargin = RECT{3, 2, 3, 1};
        break;
    default: p->SetAppearance(0); break;
    }
    // Recorded before Refresh, because the sync in there calls UpdateTheme again and must find
    // nothing left to apply.
    m_nLastTheme = theme;
    Refresh(TRUE);
}

CWnd* CSTKTabClientWnd::MDIGetActive() const {
    return m_pFrame ? reinterpret_cast<CWnd*>(m_pFrame->MDIGetActive()) : nullptr;
}

// Sends the message to the client's own window, so the WM_MDIACTIVATE case below handles it with
// its redraw control and its sync, just as for an activation from elsewhere.
void CSTKTabClientWnd::ActivateChild(CWnd* child) {
    if (child && m_hWnd)
        ::win::SendMessage(m_hWnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetSafeHwnd()), 0);
}

// Keeps at most one group active by switching the old one off before the new one on. AddItem puts
// new tabs into the focused group.
void CSTKTabClientWnd::SetFocusedWorkspace(CWorkspace* workspace) {
    if (workspace == m_pFocusedWorkspace)
        return;
    if (m_pFocusedWorkspace)
        m_pFocusedWorkspace->SetActive(FALSE);
    m_pFocusedWorkspace = workspace;
    if (workspace)
        workspace->SetActive(TRUE);
}

BOOL CSTKTabClientWnd::IsLayoutRTL() const {
    if (m_pFrame && m_pFrame->GetSafeHwnd() &&
        (GetWindowLongPtr(m_pFrame->GetSafeHwnd(), GWL_EXSTYLE) & kMdiTabExLayoutRtl))
        return TRUE;
    return m_bRightToLeft;
}

// Tab coordinates belong to the client window in group mode and to the strip's own window
// otherwise. With no strip at all the point is left unchanged. ScreenToClient follows the same
// rule.
void CSTKTabClientWnd::ClientToScreen(POINT* point) const {
    if (m_bGroupsEnabled)
        ::win::ClientToScreen(m_hWnd, point);
    else if (!m_arrWorkspace.empty() && m_arrWorkspace[0]->GetWindow())
        ::win::ClientToScreen(m_arrWorkspace[0]->GetWindow()->GetSafeHwnd(), point);
}

void CSTKTabClientWnd::ScreenToClient(POINT* point) const {
    if (m_bGroupsEnabled)
        ::win::ScreenToClient(m_hWnd, point);
    else if (!m_arrWorkspace.empty() && m_arrWorkspace[0]->GetWindow())
        ::win::ScreenToClient(m_arrWorkspace[0]->GetWindow()->GetSafeHwnd(), point);
}

CSTKTabManagerItem* CSTKTabClientWnd::FindItem(HWND child) const {
    for (CWorkspace* group : m_arrWorkspace)
        if (CSTKTabManagerItem* item = group->FindItem(child))
            return item;
    return nullptr;
}

CSTKTabManagerItem* CSTKTabClientWnd::HitTest(CPoint point) const {
    // A hidden strip keeps its tabs, but they must not be hit.
    if (!m_bWorkspaceShown)
        return nullptr;
    for (CWorkspace* group : m_arrWorkspace)
        if (CSTKTabManagerItem* item = group->HitTest(point))
            return item;
    return nullptr;
}

CSTKTabClientWnd::CWorkspace* CSTKTabClientWnd::GetWorkspace(int index) const {
    return index >= 0 && index < GetWorkspaceCount() ? m_arrWorkspace[static_cast<size_t>(index)] : nullptr;
}

int CSTKTabClientWnd::FindWorkspaceIndex(const CWorkspace* workspace) const {
    const auto it = std::find(m_arrWorkspace.begin(), m_arrWorkspace.end(), workspace);
    return it == m_arrWorkspace.end() ? -1 : static_cast<int>(it - m_arrWorkspace.begin());
}

void CSTKTabClientWnd::EnableToolTips(int behaviour) { m_pPaintManager->m_toolBehaviour = behaviour; }

void CSTKTabClientWnd::SetFlags(DWORD flags) {
    m_dwFlags = flags;
    for (CWorkspace* group : m_arrWorkspace)
        UpdateFlags(group);
    Reposition();
}

// Turns the flag word into the visibility of each button. It may be called again at any time, and
// buttons that a strip lacks are skipped.
void CSTKTabClientWnd::UpdateFlags(CWorkspace* workspace) {
    if (!workspace)
        return;
    const DWORD flags = m_dwFlags;
    if (CSTKTabManagerNavigateButton* close = workspace->FindNavigateButton(kMdiTabCloseId))
        close->SetVisibility((flags & STK_MDITAB_HIDECLOSE) ? 0 : 1);
    if (CSTKTabManagerNavigateButton* files = workspace->FindNavigateButton(kMdiTabActiveFilesId))
        files->SetVisibility((flags & STK_MDITAB_SHOWACTIVEFILES) ? 2 : 0);
    // STK_MDITAB_HIDESCROLL counts only together with STK_MDITAB_AUTOSCROLL: both give 0,
    // auto-scroll alone gives 1, and without auto-scroll the arrows get 2.
    int arrows = 2;
    if (flags & STK_MDITAB_AUTOSCROLL)
        arrows = (flags & STK_MDITAB_HIDESCROLL) ? 0 : 1;
    for (UINT id : {0u, 1u})
        if (CSTKTabManagerNavigateButton* arrow = workspace->FindNavigateButton(id))
            arrow->SetVisibility(arrows);
    // When both close flags are set, the one for the selected tab wins.
    if (flags & STK_MDITAB_CLOSEONSELECTED)
        workspace->m_closeButtonMode = 1;
    else if (flags & STK_MDITAB_CLOSEONEVERYTAB)
        workspace->m_closeButtonMode = 2;
}

CSTKTabClientWnd::CWorkspace* CSTKTabClientWnd::CreateWorkspace() {
    // The control's group comes first and is returned even when the client's own layout is off.
    // The caller must not delete it, unlike the two kinds created below.
    if (m_pControlWorkspace)
        return m_pControlWorkspace;
    if (m_bLayoutDisabled)
        return nullptr;
    // Tab groups are drawn by the client window itself; a lone strip has
    // a window of its own.
    if (m_bGroupsEnabled)
        return new CWorkspace();
    return new CSingleWorkspace();
}

CSTKTabClientWnd::CWorkspace* CSTKTabClientWnd::AddWorkspace(int index) {
    // The drop target is taken off its old window first and registered again below for the window
    // that will now show the tabs.
    m_pDropTarget->Revoke();
    CWorkspace* group = CreateWorkspace();
    if (!group)
        return nullptr;
    if (group == m_pControlWorkspace) {
        // The control's group is the only one; it keeps its tab buttons.
        if (FindWorkspaceIndex(group) >= 0)
            return group;
        m_arrWorkspace.insert(m_arrWorkspace.begin(), group);
        group->m_pTabClientWnd = this;
        group->SetActive(FALSE);
        group->SetItemMetrics(SIZE{70, 18}, SIZE{0, 0}, SIZE{220, 0});
        if (!group->FindNavigateButton(kMdiTabActiveFilesId))
            group->InsertNavigateButton(2, new CNavigateButtonActiveFiles(group, this));
        UpdateFlags(group);
        m_bRepositionPending = TRUE;
        return group;
    }
    if (m_bGroupsEnabled && m_hWnd)
        m_pDropTarget->Register(this);
    if (auto* single = dynamic_cast<CSingleWorkspace*>(group)) {
        STKRegisterWindowClass(nullptr, kMdiTabStripClass, CS_DBLCLKS);
        // The strip is a child of the frame and so a sibling of the MDI client, which lets the
        // client lie on top of it.
        HWND parent = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
        // The window starts at zero size and gets its place in CalcWindowRect. The strip is not in
        // the list yet, so a failed creation only has to delete it.
        if (!single->CreateEx(IsLayoutRTL() ? kMdiTabExLayoutRtl : 0, kMdiTabStripClass, "",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr)) {
            delete group;
            return nullptr;
        }
        // Below the MDI client, which covers the strip's client area.
        SetWindowPos(single->GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_pDropTarget->Register(single);
    }
    // An index of -1, or one past the end, appends the group.
    if (index < 0 || index > GetWorkspaceCount())
        index = GetWorkspaceCount();
    m_arrWorkspace.insert(m_arrWorkspace.begin() + index, group);
    group->m_pTabClientWnd = this;
    group->SetActive(FALSE);
    group->SetItemMetrics(SIZE{70, 18}, SIZE{0, 0}, SIZE{220, 0});
    group->InsertNavigateButton(2, new CNavigateButtonActiveFiles(group, this));
    UpdateFlags(group);
    // The layout is only flagged, since groups are usually added in the middle of a sync, which
    // lays out once at its end.
    m_bRepositionPending = TRUE;
    return group;
}

CSTKTabManagerItem* CSTKTabClientWnd::AddItem(CWnd* child) {
    // The first group is made on demand. If none can be made, because the layout is disabled or
    // the window failed, the child simply gets no tab.
    if (m_arrWorkspace.empty())
        AddWorkspace(-1);
    if (m_arrWorkspace.empty())
        return nullptr;
    CWorkspace* group = m_pFocusedWorkspace ? m_pFocusedWorkspace : m_arrWorkspace.back();
    return group->AddChild(child);
}

void CSTKTabClientWnd::removeWorkspace(int index) {
    CWorkspace* group = m_arrWorkspace[static_cast<size_t>(index)];
    if (group == m_pFocusedWorkspace)
        m_pFocusedWorkspace = nullptr;
    // The neighbour takes over the group's weight and the splitter between them, so the total
    // stays the same. Weights of 300, 200 and 100 with a splitter of 4 add up to 608; removing the
    // middle group leaves 504 and 100, again 608 with one splitter.
    if (index > 0)
        m_arrWorkspace[static_cast<size_t>(index - 1)]->m_dWeight += group->m_dWeight + m_nSplitterWidth;
    else if (GetWorkspaceCount() > 1)
        m_arrWorkspace[1]->m_dWeight += group->m_dWeight + m_nSplitterWidth;
    m_arrWorkspace.erase(m_arrWorkspace.begin() + index);
    if (group == m_pDropWorkspace)
        m_pDropWorkspace = nullptr;
    // The control owns this group, so it only leaves the list and keeps its link to the client.
    if (group == m_pControlWorkspace) {
        m_bRepositionPending = TRUE;
        return;
    }
    group->m_pTabClientWnd = nullptr;
    auto* single = dynamic_cast<CSingleWorkspace*>(group);
    if (single && single->m_nDispatch > 0) {
        // The strip's own click emptied it: its window hides now and the
        // strip goes once that click has returned.
        if (single->GetSafeHwnd())
            ::win::ShowWindow(single->GetSafeHwnd(), SW_HIDE);
        // The message posted next leads to reapRetired, which deletes the strip once its dispatch
        // count is back to zero.
        m_arrRetired.push_back(group);
        if (m_hWnd)
            ::win::PostMessage(m_hWnd, WM_IDLEUPDATECMDUI, 0, 0);
    } else {
        delete group;
    }
    m_bRepositionPending = TRUE;
    // The client draws the groups itself, so the place of the removed one has to be painted again.
    if (m_bGroupsEnabled && m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The child's own answer comes first, then its document's title, then its window text. Window text
// beyond 255 characters is cut off.
CString CSTKTabClientWnd::GetItemText(CWnd* child) const {
    if (!child || !child->GetSafeHwnd())
        return CString();
    CString text = mdiTabAskText(child->GetSafeHwnd(), STK_WM_MDITAB_CAPTION, 0);
    if (text.IsEmpty())
        if (CDocument* document = mdiTabDocument(child))
            text = document->GetTitle();
    if (text.IsEmpty()) {
        char buffer[256] = {};
        ::win::GetWindowText(child->GetSafeHwnd(), buffer, sizeof(buffer));
        text = buffer;
    }
    return text;
}

// Tries the text set on the tab, then the child's answer, then the document's path, and ends with
// the caption. The child receives the tab as wParam.
CString CSTKTabClientWnd::GetItemTooltip(const CSTKTabManagerItem* item) const {
    if (!item)
        return CString();
    if (!item->m_strToolTip.IsEmpty())
        return item->m_strToolTip;
    // Only a child that already has a CWnd of its own qualifies; a temporary wrapper would not
    // know the child's real class and would fail the test below.
    CWnd* child = item->m_hWnd ? CWnd::FromHandlePermanent(item->m_hWnd) : nullptr;
    if (child && child->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) {
        CString text = mdiTabAskText(item->m_hWnd, STK_WM_MDITAB_TOOLTIP, reinterpret_cast<WPARAM>(item));
        if (text.IsEmpty())
            if (CDocument* document = mdiTabDocument(child))
                text = document->GetPathName();
        if (!text.IsEmpty())
            return text;
    }
    return item->GetCaption();
}

// Goes from the most specific source to the most general: the child's answer, its small and big
// window icons, then the icons of its window class. The handle is only passed on; nothing here
// destroys it.
HICON CSTKTabClientWnd::GetItemIcon(const CSTKTabManagerItem* item) const {
    if (!item || !item->m_hWnd || !IsWindow(item->m_hWnd))
        return nullptr;
    const HWND hwnd = item->m_hWnd;
    if (auto icon = reinterpret_cast<HICON>(::win::SendMessage(hwnd, STK_WM_MDITAB_ICON, 0, 0)))
        return icon;
    if (auto icon = reinterpret_cast<HICON>(::win::SendMessage(hwnd, WM_GETICON, ICON_SMALL, 0)))
        return icon;
    if (auto icon = reinterpret_cast<HICON>(::win::SendMessage(hwnd, WM_GETICON, ICON_BIG, 0)))
        return icon;
    if (auto icon = reinterpret_cast<HICON>(GetClassLongPtr(hwnd, GCLP_HICONSM)))
        return icon;
    return reinterpret_cast<HICON>(GetClassLongPtr(hwnd, GCLP_HICON));
}

COLORREF CSTKTabClientWnd::GetItemColor(const CSTKTabManagerItem* item) const {
    if (!item || !item->m_hWnd)
        return static_cast<COLORREF>(-1);
    const auto color = static_cast<COLORREF>(::win::SendMessage(item->m_hWnd, STK_WM_MDITAB_COLOR, 0, 0));
    // A child that does not know the message answers 0, so 0 counts as no colour. Black, which is
    // also 0, can therefore not be asked for.
    return color == 0 ? static_cast<COLORREF>(-1) : color;
}

// Makes the tabs match the client's children: it unmarks all tabs, marks or adds one for each
// visible child, deletes those left unmarked, and then selects the active child's tab.
void CSTKTabClientWnd::UpdateContents() {
    // The messages sent below can lead back here, so m_bInUpdate turns away nested calls until the
    // very end. A pending click or a hidden strip also holds the sync off; both run it again
    // later.
    if (!m_hWnd || !IsWindow(m_hWnd) || !m_bWorkspaceShown || m_bSyncSuspended || !m_pFrame || m_bInUpdate)
        return;
    m_bInUpdate = TRUE;
    UpdateTheme();
    // While this is set the strips neither redraw nor lay out. It is cleared before the final
    // layout, whereas m_bInUpdate stays set through it.
    m_bUpdating = TRUE;

    CWnd* active = MDIGetActive();
    const HWND activeHwnd = active ? active->GetSafeHwnd() : nullptr;
    for (CWorkspace* group : m_arrWorkspace)
        for (int i = 0; i < group->GetItemCount(); ++i)
            group->GetItem(i)->m_bFound = FALSE;

    CSTKTabManagerItem* activeItem = nullptr;
    CSTKTabManagerItem* newItem = nullptr;
    // The walk follows the z-order from the top, so when several children appear at once they are
    // added in that order and newItem ends up as the lowest of them.
    for (HWND child = ::win::GetWindow(m_hWnd, GW_CHILD); child; child = ::win::GetWindow(child, GW_HWNDNEXT)) {
        CSTKTabManagerItem* item = FindItem(child);
        const bool visible = (GetWindowLongPtr(child, GWL_STYLE) & WS_VISIBLE) != 0;
        if (item && visible) {
            item->SetCaption(GetItemText(CWnd::FromHandle(child)));
            item->m_bFound = TRUE;
        } else if (item) {
            // A child that is hidden but still alive loses its tab at once, and the loop goes on
            // without touching the item again.
            item->Remove();
            continue;
        } else if (visible) {
            item = AddItem(CWnd::FromHandle(child));
            if (!item)
                continue;
            // The handle is set before the frame is told, so the frame's handler can already reach
            // the child through the tab.
            item->m_hWnd = child;
            if (m_pFrame->GetSafeHwnd())
                ::win::SendMessage(m_pFrame->GetSafeHwnd(), STK_WM_MDITAB_CREATED, reinterpret_cast<WPARAM>(item), 0);
            // A new tab is selected in its group for now; the block after the sweep corrects this
            // if another child is the active one.
            item->GetTabManager()->SetSelectedItem(item);
            item->m_bFound = TRUE;
            newItem = item;
        } else {
            continue;
        }
        if (child == activeHwnd)
            activeItem = item;
    }

    // Groups and tabs are both walked backwards, because deleting an entry moves the later ones
    // down.
    for (int g = GetWorkspaceCount() - 1; g >= 0; --g) {
        CWorkspace* group = m_arrWorkspace[static_cast<size_t>(g)];
        for (int i = group->GetItemCount() - 1; i >= 0; --i)
            if (!group->GetItem(i)->m_bFound)
                group->DeleteItem(i);
        if (group->GetItemCount() == 0) {
            if (newItem && newItem->GetTabManager() == group)
                newItem = nullptr;
            removeWorkspace(g);
        }
    }

    if (activeItem && activeItem->GetTabManager()) {
        auto* group = static_cast<CWorkspace*>(activeItem->GetTabManager());
        // The active MDI child has the last word over the selection, whatever the strip showed
        // before.
        if (!activeItem->IsSelected())
            group->SetSelectedItem(activeItem);
        SetFocusedWorkspace(group);
    }

    m_bUpdating = FALSE;
    if (m_bRepositionPending) {
        // The layout comes before EnsureVisible, because scrolling to the new tab needs the
        // positions that the layout works out.
        if (m_pFrame->GetSafeHwnd())
            Reposition();
        if (newItem && newItem->GetTabManager())
            newItem->GetTabManager()->EnsureVisible(newItem);
        m_bRepositionPending = FALSE;
    }
    m_bInUpdate = FALSE;
}

// The frame's layout hands in the space meant for the client. The strip takes all of it, and the
// rectangle is then reduced to what the strip leaves free, so the client covers the strip's
// middle.
void CSTKTabClientWnd::CalcWindowRect(RECT* rect, UINT adjustType) {
    if (m_bGroupsEnabled && !m_arrWorkspace.empty() && m_bWorkspaceShown && !m_bLayoutDisabled && !m_pControlWorkspace)
        layoutGroups(rect);
    if (!m_arrWorkspace.empty() && m_bWorkspaceShown && !m_bLayoutDisabled && !m_bGroupsEnabled &&
        !m_pControlWorkspace) {
        CWorkspace* group = m_arrWorkspace[0];
        CWnd* strip = group->GetWindow();
        // A strip that is hidden takes no space. The test against this leaves out groups that are
        // drawn by the client itself.
        if (strip && strip != this && strip->GetSafeHwnd() && ::win::IsWindowVisible(strip->GetSafeHwnd())) {
            const HWND hwnd = strip->GetSafeHwnd();
            const int width = rect->right - rect->left;
            const int height = rect->bottom - rect->top;
            SetWindowPos(hwnd, nullptr, rect->left, rect->top, std::max(width, 0), std::max(height, 0),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // Local coordinates start at the strip's corner and are shifted back afterwards. For a
            // space of (0, 50, 800, 600), local is (0, 0, 800, 550); if the strip leaves (2, 24,
            // 798, 548), the client gets (2, 74, 798, 598).
            RECT local{0, 0, width, height};
            {
                CClientDC dc(strip);
                m_pPaintManager->RepositionTabControl(group, &dc, local);
            }
            m_pPaintManager->AdjustClientRect(group, local);
            *rect = RECT{rect->left + local.left, rect->top + local.top, rect->left + local.right,
                         rect->top + local.bottom};
            InvalidateRect(hwnd, nullptr, FALSE);
            // When the space is smaller than the strip's own frame, the result would be inside
            // out, so it becomes empty instead.
            if (rect->right < rect->left || rect->bottom < rect->top)
                *rect = RECT{0, 0, 0, 0};
            ::win::ShowWindow(hwnd, SW_SHOWNA);
        }
    }
    CWnd::CalcWindowRect(rect, adjustType);
}

// Uses the system colour without command bars and the theme's fill when that is enabled. Otherwise
// the original MDI client procedure paints, with the device context passed as the wParam of
// WM_PAINT.
void CSTKTabClientWnd::FillBackground(CDC* dc, RECT rc) {
    CSTKCommandBars* bars = GetCommandBars();
    if (!bars || !bars->GetPaintManager())
        dc->FillSolidRect(&rc, GetSysColor(COLOR_APPWORKSPACE));
    else if (m_bThemedBackground)
        bars->GetPaintManager()->FillWorkspace(dc, rc);
    else
        DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc->m_hDC), 0);
}

void CSTKTabClientWnd::DrawClientArea(CDC* dc, RECT rc) {
    if (m_bGroupsEnabled && !m_arrWorkspace.empty() && !m_pControlWorkspace)
        drawGroups(dc, rc);
    else
        FillBackground(dc, rc);
}

void CSTKTabClientWnd::paintClient(HDC target, const RECT& rc) {
    CSTKBufferDC buffer(target, rc);
    DrawClientArea(&buffer, rc);
}

void CSTKTabClientWnd::ShowWorkspace(BOOL show) {
    // Both values are reduced to true or false first, since any nonzero BOOL means shown. Groups
    // have no separate strip window to hide.
    if ((show != 0) == (m_bWorkspaceShown != 0) || m_bGroupsEnabled || m_bLayoutDisabled)
        return;
    // The window is shown before the layout, because CalcWindowRect ignores a strip that is not
    // visible.
    if (GetWorkspaceCount() == 1 && !m_pControlWorkspace)
        if (CWnd* strip = m_arrWorkspace[0]->GetWindow(); strip && strip != this && strip->GetSafeHwnd())
            ::win::ShowWindow(strip->GetSafeHwnd(), show ? SW_SHOW : SW_HIDE);
    m_bWorkspaceShown = show ? TRUE : FALSE;
    // While hidden, UpdateContents returns at once and the tabs stay as they were; on showing,
    // this call catches up with the children before the space is shared out.
    UpdateContents();
    Reposition();
}

void CSTKTabClientWnd::Refresh(BOOL recalcLayout) {
    // The sync below may apply a theme, which calls Refresh again; the flag ends that loop.
    if (!m_pFrame || m_bRefreshing)
        return;
    m_bRefreshing = TRUE;
    UpdateContents();
    if (!m_arrWorkspace.empty() && m_bGroupsEnabled && m_hWnd) {
        // The tabs may have moved under a mouse that stands still, so its present position is
        // played back to bring the hot tab up to date.
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(&pt);
        groupMouseMove(pt);
    } else if (!m_arrWorkspace.empty() && !m_bLayoutDisabled && !m_bGroupsEnabled && !m_pControlWorkspace) {
        CWnd* strip = m_arrWorkspace[0]->GetWindow();
        if (strip && strip->GetSafeHwnd()) {
            POINT pt{};
            GetCursorPos(&pt);
            ScreenToClient(&pt);
            m_arrWorkspace[0]->PerformMouseMove(strip->GetSafeHwnd(), pt);
        }
    }
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
    if (recalcLayout && m_bGroupsEnabled && m_hWnd)
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    if (recalcLayout)
        if (CSTKCommandBars* bars = GetCommandBars())
            bars->RecalcFrameLayout(FALSE);
    m_bRefreshing = FALSE;
}

// Raises the tab to the right of the one that is closing, or the one to the left if it is the
// last. With A, B and C, closing B raises C and closing C raises B. It relies on GetItem giving
// null past either end.
void CSTKTabClientWnd::activateNeighbour(CSTKTabManagerItem* item) {
    if (!item || !item->GetTabManager())
        return;
    CSTKTabManager* group = item->GetTabManager();
    CSTKTabManagerItem* neighbour = group->GetItem(item->GetIndex() + 1);
    if (!neighbour)
        neighbour = group->GetItem(item->GetIndex() - 1);
    if (neighbour && neighbour->m_hWnd)
        BringWindowToTop(neighbour->m_hWnd);
}

// In group mode there is no strip window, so the client offers presses to the frame itself, as
// CSingleWorkspace does for a lone strip.
BOOL CSTKTabClientWnd::PreTranslateMessage(MSG* msg) {
    if (m_bGroupsEnabled && msg->hwnd == m_hWnd && m_pFrame) {
        switch (msg->message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
            if (m_pFrame->SendMessage(STK_WM_MDITAB_BUTTONDOWN, msg->message, msg->lParam))
                return TRUE;
            break;
        default: break;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

LRESULT CSTKTabClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_bGroupsEnabled && m_pFrame) {
        m_pToolTipContext->FilterToolTipMessage(this, message, wParam, lParam);
        // In group mode the tabs get the mouse before the MDI handling. A result of -1 means that
        // the message was not theirs; any other value, 0 included, is the final answer.
        const LRESULT handled = groupMouseMessage(message, wParam, lParam);
        if (handled != -1)
            return handled;
    }
    switch (message) {
    case WM_MDICREATE: {
        // The child exists only after the default handling, and its handle is the result, which
        // must be returned unchanged to the caller.
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        const auto child = reinterpret_cast<HWND>(result);
        if (m_bGroupsEnabled && child && IsWindow(child)) {
            // A child in a group has no frame of its own: the layout puts
            // it in its group's client area.
            SetWindowLongPtr(child, GWL_STYLE,
                             GetWindowLongPtr(child, GWL_STYLE) &
                                 ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
            SetWindowLongPtr(child, GWL_EXSTYLE,
                             GetWindowLongPtr(child, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
            ::win::MoveWindow(child, 0, 0, 0, 0, TRUE);
        }
        UpdateContents();
        return result;
    }
    case WM_MDINEXT: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        UpdateContents();
        return result;
    }
    case WM_MDIACTIVATE: {
        LRESULT result = 0;
        if (m_bGroupsEnabled || m_bPlainActivation || !m_bWorkspaceShown) {
            result = DefWindowProc(message, wParam, lParam);
        } else {
            // Drawing is switched off during the change of child, so the steps in between do not
            // flash; RedrawWindow then paints everything at once. The calls go to DefWindowProc
            // directly and so do not pass through this procedure again.
            DefWindowProc(WM_SETREDRAW, FALSE, 0);
            result = DefWindowProc(message, wParam, lParam);
            DefWindowProc(WM_SETREDRAW, TRUE, 0);
            RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        }
        UpdateContents();
        return result;
    }
    case WM_MDIDESTROY: {
        // The neighbour has to be found before the child is destroyed, while its tab still has a
        // place in the strip. A child without a tab gives null and is skipped.
        if (!m_bSkipNeighbourActivation)
            activateNeighbour(FindItem(reinterpret_cast<HWND>(wParam)));
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        UpdateContents();
        return result;
    }
    case WM_MDITILE:
    case WM_MDICASCADE:
    case WM_MDIICONARRANGE: {
        // The ribbon-era themes draw children without captions; arranging
        // them needs the caption back for the time of the arrangement.
        CSTKCommandBars* bars = GetCommandBars();
        const int theme = bars && bars->GetPaintManager() ? bars->GetPaintManager()->GetCurrentTheme() : 0;
        if (m_bGroupsEnabled || (theme != 5 && theme != 6))
            break;
        std::vector<std::pair<HWND, LONG_PTR>> bare;
        for (HWND child = ::win::GetWindow(m_hWnd, GW_CHILD); child; child = ::win::GetWindow(child, GW_HWNDNEXT)) {
            const LONG_PTR style = GetWindowLongPtr(child, GWL_STYLE);
            // WS_CAPTION is made of two bits, and a child may have just one of them, such as
            // WS_BORDER. Such a child counts as bare, and the bits it had are kept so that exactly
            // those can be put back.
            if (mdiTabIsMdiChild(child) && (style & WS_CAPTION) != WS_CAPTION) {
                bare.emplace_back(child, style & WS_CAPTION);
                SetWindowLongPtr(child, GWL_STYLE, style | WS_CAPTION);
            }
        }
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        // Each child gets back the caption bits it had.
        for (const auto& [child, had] : bare)
            if (IsWindow(child))
                SetWindowLongPtr(child, GWL_STYLE,
                                 (GetWindowLongPtr(child, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION)) | had);
        return result;
    }
    case WM_IDLEUPDATECMDUI:
        // By now the click that emptied a strip has normally returned. Strips still in use are
        // left for the next idle message.
        reapRetired(false);
        // Ends the suspension that a click on a tab began, so the sync below can take in
        // everything the click changed.
        if (m_bClickPending) {
            m_bClickPending = FALSE;
            m_bSyncSuspended = FALSE;
        }
        UpdateContents();
        return 0;
    case WM_ERASEBKGND:
        if (m_bThemedBackground || m_bGroupsEnabled)
            return TRUE;
        break;
    case WM_PAINT:
        // Without a themed background or groups, the MDI client paints itself as usual.
        if (m_bThemedBackground || m_bGroupsEnabled) {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(m_hWnd, &ps);
            RECT rc{};
            ::win::GetClientRect(m_hWnd, &rc);
            paintClient(dc, rc);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        break;
    case kMdiTabPrintClient:
        if (m_bThemedBackground || m_bGroupsEnabled) {
            RECT rc{};
            ::win::GetClientRect(m_hWnd, &rc);
            paintClient(reinterpret_cast<HDC>(wParam), rc);
            return 1;
        }
        break;
    case WM_NCDESTROY:
        // The frame is going without Detach: nothing may point at it or at
        // the strips it destroys.
        m_pDropTarget->Revoke();
        deleteWorkspaces();
        // With no frame set, the destructor will not call Detach on a window that no longer
        // exists. The message then goes on to CWnd, which lets go of the handle.
        m_pFrame = nullptr;
        break;
    case WM_SYSCOLORCHANGE: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        // The metrics are renewed before Refresh, so that the layout and the repaint already use
        // the new system settings.
        m_pPaintManager->RefreshMetrics();
        Refresh(TRUE);
        return result;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
