#include "toolkit/dockingpane/panes/DockingPaneContainers.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/ole/COleDropTarget.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContext.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>

namespace VNT {

namespace {

// The casts to short keep the sign: with the mouse captured, a point left of or above the window
// is negative. An lParam of 0x0005FFFF gives (-1, 5), not (65535, 5).
win::POINT containersPoint(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// The walk starts at the node itself, so a floating frame counts as being inside one.
bool containersInFloatingFrame(const CSTKDockingPaneBase* node) {
    for (const CSTKDockingPaneBase* n = node; n; n = n->GetContainer())
        if (n->GetType() == stkDockingPaneTypeMiniWnd)
            return true;
    return false;
}

// The framework's question for the help id under a point (lParam).
constexpr win::UINT kContainersHelpHitTest = 0x036D;

// The pane whose enabled bits decide for a caption button of owner.
const CSTKDockingPane* containersDecidingPane(const CSTKDockingPaneBase* owner) {
    // A null result means that no single pane decides, and IsEnabled then treats the button as
    // enabled.
    if (!owner)
        return nullptr;
    if (owner->GetType() == stkDockingPaneTypeTabbedContainer)
        return static_cast<const CSTKDockingPaneTabbedContainer*>(owner)->GetSelected();
    if (owner->GetType() != stkDockingPaneTypeMiniWnd)
        return nullptr;
    // A floating frame's button follows a pane only when the frame shows exactly one group. The
    // const_cast is needed because FindPane is not const; it only collects nodes here.
    CSTKDockingPaneList groups;
    const_cast<CSTKDockingPaneBase*>(owner)->FindPane(stkDockingPaneTypeTabbedContainer, &groups);
    const CSTKDockingPaneTabbedContainer* single = nullptr;
    for (CSTKDockingPaneBase* node : groups) {
        if (node->IsHidden())
            continue;
        // A second visible group makes the choice ambiguous, so neither group's pane decides.
        if (single)
            return nullptr;
        single = static_cast<const CSTKDockingPaneTabbedContainer*>(node);
    }
    return single ? single->GetSelected() : nullptr;
}

}  // namespace

void CSTKDockingPaneCaptionButton::SetRect(const win::RECT& rc) {
    if (m_pOwner && !STKRectEqual(rc, m_rcButton))
        m_rcButton = rc;
}

// Right and bottom edges are outside: a button from 10 to 20 takes x from 10 to 19, so two buttons
// sharing an edge cannot both be hit.
win::BOOL CSTKDockingPaneCaptionButton::PtInRect(win::POINT pt) const {
    return pt.x >= m_rcButton.left && pt.x < m_rcButton.right && pt.y >= m_rcButton.top && pt.y < m_rcButton.bottom;
}

// The client stand-in.

void CSTKDockingPaneClientContainer::OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) {
    // The base version stores the rectangle but not the site, so the site is set here.
    m_pDockingSite = site;
    CSTKDockingPaneBase::OnSizeParent(site, rect, params);
}

CSTKDockingPaneBase* CSTKDockingPaneClientContainer::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map,
                                                           win::DWORD flags) {
    // The base version creates the node and records it in the map; only the size and rectangle are
    // left to copy.
    CSTKDockingPaneBase* copy = CSTKDockingPaneBase::Clone(layout, map, flags);
    if (copy) {
        copy->m_szDocking = m_szDocking;
        copy->m_rcWindow = m_rcWindow;
    }
    return copy;
}

// The caption buttons.

win::BOOL CSTKDockingPaneCaptionButton::IsEnabled() const {
    const CSTKDockingPane* pane = containersDecidingPane(m_pOwner);
    return !pane || (pane->GetEnabled() & stkPaneEnableActions) != 0;
}

void CSTKDockingPaneCaptionButton::InvalidateButton() {
    if (m_pOwner)
        m_pOwner->RedrawPane();
}

// m_bSelected is the hover state here. TRUE comes back only on the move that enters an enabled
// button; staying inside, leaving and missing it return FALSE. A point outside, such as (-1, -1),
// is how callers clear the highlight.
win::BOOL CSTKDockingPaneCaptionButton::CheckForMouseOver(win::POINT pt) {
    const win::BOOL inside = PtInRect(pt);
    if (inside && m_bSelected)
        return win::FALSE;
    if (!inside && m_bSelected) {
        m_bSelected = win::FALSE;
        InvalidateButton();
        return win::FALSE;
    }
    if (!inside || !IsEnabled())
        return win::FALSE;
    // Once the mouse has left the window no more move messages arrive, so a leave message is
    // requested on entry. The group answers it with a move to (-1, -1), which clears the hover.
    if (const win::HWND hwnd = m_pOwner ? m_pOwner->GetPaneHwnd() : nullptr) {
        win::TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = win::TME_LEAVE;
        track.hwndTrack = hwnd;
        track.dwHoverTime = 0;
        win::TrackMouseEvent(&track);
    }
    m_bSelected = win::TRUE;
    InvalidateButton();
    return win::TRUE;
}

// Runs a modal loop from press to release and returns TRUE only when the button is released
// inside. It refuses to start while any window of this thread holds the capture. The loop
// dispatches messages, so the caller must check its own state again afterwards.
win::BOOL CSTKDockingPaneCaptionButton::Track(win::CWnd* wnd, win::POINT pt, win::BOOL clientPoint) {
    if (!wnd || !wnd->m_hWnd || win::GetCapture())
        return win::FALSE;
    const win::HWND hwnd = wnd->m_hWnd;
    win::SetCapture(hwnd);
    win::BOOL result = win::FALSE;
    win::MSG msg{};
    // The capture is the loop's life line: whatever takes it away, such as another window or the
    // destruction of this one, ends the press.
    while (win::GetCapture() == hwnd) {
        // The button looks pressed only while the pointer is over it, and is redrawn just when
        // that changes.
        const win::BOOL over = PtInRect(pt);
        if (over != m_bPressed) {
            m_bPressed = over;
            InvalidateButton();
        }
        // GetMessage returns 0 for WM_QUIT. The quit is posted again so that the outer message
        // loop sees it too; otherwise this loop would swallow it.
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // A message dispatched below may have let the mouse go (the window
        // destroyed with its pane): nothing of the press is left then.
        if (win::GetCapture() != hwnd) {
            // The message is already off the queue, so it is passed on before leaving; dropping it
            // would lose it for its window.
            win::DispatchMessage(&msg);
            break;
        }
        bool done = false;
        switch (msg.message) {
        case win::WM_CANCELMODE:
        case win::WM_RBUTTONDOWN: done = true; break;
        // Keys are not dispatched during a press: Escape cancels it and other key presses are
        // discarded.
        case win::WM_KEYDOWN: done = msg.wParam == win::VK_ESCAPE; break;
        case win::WM_MOUSEMOVE:
            pt = containersPoint(msg.lParam);
            // Non-client buttons have rectangles measured from the window's corner, not from the
            // client area. With the window at screen x 100 and its client area starting at 108, a
            // client x of 5 becomes 113 and then 13.
            if (!clientPoint) {
                win::ClientToScreen(hwnd, &pt);
                win::RECT window{};
                win::GetWindowRect(hwnd, &window);
                pt.x -= window.left;
                pt.y -= window.top;
            }
            break;
        // The release is consumed here, so the window's own WM_LBUTTONUP handler does not run for
        // this press.
        case win::WM_LBUTTONUP:
            result = PtInRect(pt);
            done = true;
            break;
        case win::WM_NCMOUSEMOVE: break;
        default: win::DispatchMessage(&msg); break;
        }
        if (done)
            break;
    }
    // The capture is given back only if it is still ours; another window may have taken it
    // meanwhile.
    if (win::GetCapture() == hwnd)
        win::ReleaseCapture();
    m_bPressed = win::FALSE;
    // Moves went to this loop instead of the window's handler, so the hover state is brought up to
    // date with the last known point.
    CheckForMouseOver(pt);
    InvalidateButton();
    return result;
}

// The tab group.

class CSTKDockingPaneTabbedContainer::CContainerDropTarget : public win::COleDropTarget {
public:
    // The target only borrows the group pointer; the group creates the target in its constructor
    // and deletes it in its destructor.
    explicit CContainerDropTarget(CSTKDockingPaneTabbedContainer* owner) : m_pOwner(owner) {}
    win::DROPEFFECT OnDragOver(win::CWnd*, win::COleDataObject*, win::DWORD, win::CPoint point) override {
        return m_pOwner->OnDragOver(win::POINT{point.x, point.y});
    }

private:
    CSTKDockingPaneTabbedContainer* m_pOwner;
};

CSTKDockingPaneTabbedContainer::CSTKDockingPaneTabbedContainer(CSTKDockingPaneLayout* layout)
    : CSTKDockingPaneBaseContainer(stkDockingPaneTypeTabbedContainer, layout) {
    // The base destructor deletes these buttons, so they must not be freed here as well.
    for (win::UINT id : {STK_IDS_DOCKINGPANE_CLOSE, STK_IDS_DOCKINGPANE_MAXIMIZE, STK_IDS_DOCKINGPANE_RESTORE,
                         STK_IDS_DOCKINGPANE_AUTOHIDE, STK_IDS_DOCKINGPANE_MENU})
        m_captionButtons.push_back(new CSTKDockingPaneCaptionButton(id, this));
    m_pDropTarget = new CContainerDropTarget(this);
}

CSTKDockingPaneTabbedContainer::~CSTKDockingPaneTabbedContainer() {
    // DeletePane destroys the window before its release; this covers a group deleted while its
    // window still exists.
    if (m_hWnd)
        DestroyWindow();
    delete m_pDropTarget;
}

// True while the group's layout is the manager's current one and still lists the group. The test
// reads members, so the object itself must still exist: message handlers rely on the reference
// held by WindowProc.
win::BOOL CSTKDockingPaneTabbedContainer::isLive() const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    return manager && m_pLayout && manager->GetCurrentLayout() == m_pLayout && m_pLayout->HasNode(this);
}

void CSTKDockingPaneTabbedContainer::Init(CSTKDockingPane* pane, win::CWnd* site) {
    // The site must be set before AddPane, which creates the window on it and hands it to the
    // pane.
    m_pDockingSite = site;
    if (!pane)
        return;
    // The group starts with the docking size of its first pane.
    m_szDocking = pane->m_szDocking;
    AddPane(pane, win::TRUE);
}

void CSTKDockingPaneTabbedContainer::AddPane(CSTKDockingPane* pane, win::BOOL select) {
    // One pane sits in one group: a pane still held elsewhere is refused.
    if (!pane || !m_pLayout || IndexOf(pane) >= 0 || (pane->GetContainer() && pane->GetContainer() != this))
        return;
    // The window comes before the pane, because UpdateTabs and the showing of a pane in SelectPane
    // do nothing without m_hWnd.
    CreateContainer();
    m_children.push_back(pane);
    pane->SetParentContainer(this);
    pane->SetDockingSite(m_pDockingSite);
    m_bEnsurePosition = win::TRUE;
    // The first pane is selected even when the caller passes FALSE, so a group that holds panes
    // has something to show. A pane added behind the selected one is hidden.
    if (select || !m_pSelectedPane)
        SelectPane(pane, win::FALSE, win::TRUE);
    else if (pane->GetHwnd())
        win::ShowWindow(pane->GetHwnd(), win::SW_HIDE);
    UpdateTabs();
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RecalcFrameLayout(this, win::TRUE);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
}

// A pane of another group is refused, while null is accepted and clears the selection. Selecting
// the current pane again skips the layout work and goes straight to the focus step.
void CSTKDockingPaneTabbedContainer::SelectPane(CSTKDockingPane* pane, win::BOOL setFocus, win::BOOL delayLayout) {
    if (pane && IndexOf(pane) < 0)
        return;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (pane != m_pSelectedPane) {
        m_pSelectedPane = pane;
        // The other panes are hidden before the new one is shown, since they share the same area.
        // IsWindow guards against a handle whose window has been destroyed elsewhere.
        for (CSTKDockingPaneBase* child : m_children) {
            auto* other = static_cast<CSTKDockingPane*>(child);
            if (other != pane && other->GetHwnd() && win::IsWindow(other->GetHwnd()))
                win::ShowWindow(other->GetHwnd(), win::SW_HIDE);
        }
        if (pane && m_hWnd && manager && manager->m_bLayoutCreated && pane->GetHwnd())
            win::ShowWindow(pane->GetHwnd(), win::SW_SHOW);
        UpdateTabs();
        // The delayed form marks the position as stale and tells the parent container. The other
        // form goes through InvalidatePane, which also redraws the group and passes the request up
        // the parent chain.
        if (delayLayout) {
            m_bEnsurePosition = win::TRUE;
            if (manager)
                manager->RecalcFrameLayout(this, win::TRUE);
            if (m_pParentContainer)
                m_pParentContainer->OnChildContainerChanged(this);
        } else {
            InvalidatePane(win::TRUE);
        }
        if (CSTKTabManagerItem* item = FindItem(pane))
            EnsureVisible(item);
    }
    if (!setFocus)
        return;
    // In a group that is already active the focus moves between panes without m_bActive changing,
    // so the new active pane is reported here, before it gets the focus.
    if (m_bActive && manager)
        manager->SetActivePane(win::TRUE, m_pSelectedPane);
    if (pane)
        pane->SetFocus();
}

win::CString CSTKDockingPaneTabbedContainer::GetTitle() const {
    return m_pSelectedPane ? m_pSelectedPane->GetTitle() : win::CString();
}

win::BOOL CSTKDockingPaneTabbedContainer::IsTitleVisible() const {
    CSTKDockingPanePaintManager* painter = GetDockingPaintManager();
    // The caption needs the group's own flag, the painter's consent and a selected pane without
    // stkPaneNoCaption. A group with no selection therefore shows no caption.
    if (!m_bTitleVisible || (painter && !painter->m_bShowCaption))
        return win::FALSE;
    return m_pSelectedPane && !(m_pSelectedPane->GetOptions() & stkPaneNoCaption);
}

void CSTKDockingPaneTabbedContainer::SetCaptionVisible(win::BOOL visible) {
    m_bTitleVisible = visible;
    m_bEnsurePosition = win::TRUE;
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RecalcFrameLayout(this, win::TRUE);
}

win::BOOL CSTKDockingPaneTabbedContainer::IsTabsVisible() const {
    // A group sliding out of an auto-hide strip shows its one pane only.
    if (!m_hWnd || IsAutoHidden())
        return win::FALSE;
    CSTKDockingPanePaintManager* painter = GetDockingPaintManager();
    // A lone tab is drawn only when the painter asks for it with m_bDrawSingleTab.
    return GetItemCount() > 1 || (painter && painter->m_bDrawSingleTab && GetItemCount() > 0);
}

win::BOOL CSTKDockingPaneTabbedContainer::IsCaptionVertical() const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager)
        return win::FALSE;
    // 0 keeps the caption horizontal, 2 turns it for groups docked at the top or bottom, 3 turns
    // it for groups wider than tall, and other values turn it in each case. Under 3, a 400 by 200
    // group gets a vertical caption, while 200 by 200 stays horizontal.
    switch (manager->m_nCaptionDirection) {
    case 0: return win::FALSE;
    case 2: {
        const int direction = manager->GetPaneDirection(this);
        return direction == stkDockTop || direction == stkDockBottom;
    }
    case 3: return m_rcWindow.right - m_rcWindow.left > m_rcWindow.bottom - m_rcWindow.top;
    default: return win::TRUE;
    }
}

void CSTKDockingPaneTabbedContainer::Activate() {
    // An empty group takes the focus in its own window. The manager is asked to update afterwards,
    // so that it sees the new focus.
    if (m_pSelectedPane)
        m_pSelectedPane->SetFocus();
    else if (m_hWnd)
        win::SetFocus(m_hWnd);
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->UpdateFocus();
}

win::BOOL CSTKDockingPaneTabbedContainer::IsCaptionButtonVisible(CSTKDockingPaneCaptionButton* button) const {
    switch (button->GetID()) {
    case STK_IDS_DOCKINGPANE_AUTOHIDE:
        // The last test reads the lowest bit of the state written by updatePinState, so the pin's
        // visibility is current only after that method has run.
        return m_pSelectedPane && !(m_pSelectedPane->GetOptions() & stkPaneNoHideable) && (button->m_dwState & 1);
    case STK_IDS_DOCKINGPANE_CLOSE: return m_pSelectedPane && !(m_pSelectedPane->GetOptions() & stkPaneNoCloseable);
    // Maximize and restore exclude each other through m_bMaximized, so at most one of them shows.
    case STK_IDS_DOCKINGPANE_MAXIMIZE: return CanMaximize() && !m_bMaximized;
    case STK_IDS_DOCKINGPANE_RESTORE: return CanMaximize() && m_bMaximized;
    case STK_IDS_DOCKINGPANE_MENU: return m_pSelectedPane && (m_pSelectedPane->GetOptions() & stkPaneHasMenuButton);
    default: return win::TRUE;
    }
}

CSTKDockingPaneCaptionButton* CSTKDockingPaneTabbedContainer::FindCaptionButton(win::UINT id) const {
    for (CSTKDockingPaneCaptionButton* button : m_captionButtons)
        if (button->GetID() == id)
            return button;
    return nullptr;
}

CSTKDockingPaneCaptionButton* CSTKDockingPaneTabbedContainer::HitTestCaptionButton(win::POINT pt) const {
    if (!IsTitleVisible())
        return nullptr;
    // A disabled button ends the search with null. To the caller this looks like a miss, so a
    // press on it is handled as a press on the caption.
    for (CSTKDockingPaneCaptionButton* button : m_captionButtons)
        if (button->IsVisible() && button->PtInRect(pt))
            return button->IsEnabled() ? button : nullptr;
    return nullptr;
}

// Returns -2 for the caption, a tab index from 0 up, or -1 for neither. The caption is what
// AdjustCaptionRect cuts off the client area: if it moves the top of a 200 by 300 client to 20,
// the point (50, 10) is in the client but not in the rest, giving -2.
int CSTKDockingPaneTabbedContainer::HitTestGroup(win::POINT pt) const {
    if (m_hWnd && IsTitleVisible()) {
        win::RECT client{};
        win::GetClientRect(m_hWnd, &client);
        win::RECT rest = client;
        if (CSTKDockingPanePaintManager* painter = GetDockingPaintManager())
            painter->AdjustCaptionRect(this, rest);
        const auto inside = [](const win::RECT& rc, win::POINT p) {
            return p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
        };
        if (inside(client, pt) && !inside(rest, pt))
            return -2;
    }
    if (IsTabsVisible())
        if (CSTKTabManagerItem* item = CSTKTabManager::HitTest(pt))
            return item->GetIndex();
    return -1;
}

CSTKDockingPane* CSTKDockingPaneTabbedContainer::GetItemPane(int index) const {
    CSTKTabManagerItem* item = GetItem(index);
    // m_dwData holds the pane pointer that UpdateTabs stored there.
    return item ? reinterpret_cast<CSTKDockingPane*>(item->m_dwData) : nullptr;
}

CSTKTabManagerItem* CSTKDockingPaneTabbedContainer::FindItem(const CSTKDockingPane* pane) const {
    if (!pane)
        return nullptr;
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemPane(i) == pane)
            return GetItem(i);
    return nullptr;
}

// Tells whether pt lies on the caption or tab strip, where a dragged pane would join the group.
// rcWindow shrinks as strips are tested, so after FALSE it holds the area left over. With
// m_nCaptionHeight 17, m_nTabsHeight 25 and a 200 by 300 rectangle at the origin, the caption band
// is 0 to 20 and the tabs 275 to 300; the point (50, 100) gives FALSE and leaves rcWindow from 20
// to 275.
win::BOOL CSTKDockingPaneTabbedContainer::CanAttach(win::RECT& rcWindow, win::POINT pt) const {
    CSTKDockingPanePaintManager* painter = GetDockingPaintManager();
    if (!painter)
        return win::FALSE;
    const auto inside = [](const win::RECT& rc, win::POINT p) {
        return p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
    };
    const bool vertical = IsCaptionVertical() != 0;
    win::RECT band = rcWindow;
    if (m_bTitleVisible) {
        const int size = painter->m_nCaptionHeight + 3;
        if (vertical) {
            band.right = band.left + size;
            rcWindow.left = band.right;
        } else {
            band.bottom = band.top + size;
            rcWindow.top = band.bottom;
        }
    } else if (m_pDockingSite && m_pDockingSite->m_hWnd) {
        // The floating frame's own caption above (or beside) the group.
        win::RECT site{};
        // GetWindowRect answers in screen coordinates, so rcWindow and pt must be given in them
        // too.
        win::GetWindowRect(m_pDockingSite->m_hWnd, &site);
        band = site;
        if (vertical)
            band.right = rcWindow.left;
        else
            band.bottom = rcWindow.top;
    }
    if (inside(band, pt))
        return win::TRUE;
    if (!IsTabsVisible())
        return win::FALSE;
    // The tab strip is taken from the bottom edge, and the caller's rectangle ends where it
    // begins.
    win::RECT tabs = rcWindow;
    tabs.top = tabs.bottom - painter->m_nTabsHeight;
    rcWindow.bottom = tabs.top;
    return inside(tabs, pt) ? win::TRUE : win::FALSE;
}

// Measures the space used by caption and borders by letting the painter shrink a 1000 by 1000
// probe. If 996 by 955 remains, dx is 4 and dy is 45, and both limits grow by that much. The
// maximum is capped at 32000, so an unlimited size stays at that value.
void CSTKDockingPaneTabbedContainer::AdjustMinMaxInfo(win::MINMAXINFO* info, win::BOOL captionOnly) const {
    CSTKDockingPanePaintManager* painter = GetDockingPaintManager();
    if (!painter)
        return;
    win::RECT rc{0, 0, 1000, 1000};
    if (captionOnly)
        painter->AdjustCaptionRect(this, rc);
    else
        painter->AdjustClientRect(const_cast<CSTKDockingPaneTabbedContainer*>(this), rc, win::FALSE);
    const int dx = 1000 - (rc.right - rc.left);
    const int dy = 1000 - (rc.bottom - rc.top);
    info->ptMinTrackSize.x += dx;
    info->ptMinTrackSize.y += dy;
    info->ptMaxTrackSize.x = std::min<win::LONG>(32000, info->ptMaxTrackSize.x + dx);
    info->ptMaxTrackSize.y = std::min<win::LONG>(32000, info->ptMaxTrackSize.y + dy);
}

namespace {

// The visible groups directly inside node's parent splitter.
std::vector<CSTKDockingPaneTabbedContainer*> containersSiblingGroups(const CSTKDockingPaneBase* node) {
    // The list includes the node itself when it is a visible group. It is empty unless the direct
    // parent is a splitter; groups in nested splitters are not counted.
    std::vector<CSTKDockingPaneTabbedContainer*> groups;
    const CSTKDockingPaneBase* parent = node->GetContainer();
    if (!parent || parent->GetType() != stkDockingPaneTypeSplitterContainer)
        return groups;
    for (CSTKDockingPaneBase* child : static_cast<const CSTKDockingPaneBaseContainer*>(parent)->m_children)
        if (child->GetType() == stkDockingPaneTypeTabbedContainer && !child->IsHidden())
            groups.push_back(static_cast<CSTKDockingPaneTabbedContainer*>(child));
    return groups;
}

}  // namespace

win::BOOL CSTKDockingPaneTabbedContainer::CanMaximize() const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    // At least two visible groups must share the splitter, as a lone one has no sibling to take
    // space from.
    return manager && manager->m_bShowMaximizeButton && containersSiblingGroups(this).size() > 1;
}

// Being minimized is not stored: it follows from some sibling being maximized while this group is
// not.
win::BOOL CSTKDockingPaneTabbedContainer::IsMinimized() const {
    if (m_bMaximized || !CanMaximize())
        return win::FALSE;
    for (CSTKDockingPaneTabbedContainer* group : containersSiblingGroups(this))
        if (group->m_bMaximized)
            return win::TRUE;
    return win::FALSE;
}

void CSTKDockingPaneTabbedContainer::Maximize() {
    if (!m_pDockingSite || !m_pParentContainer)
        return;
    // One pass sets this group's flag and clears those of its visible siblings, so at most one of
    // them is maximized afterwards.
    for (CSTKDockingPaneTabbedContainer* group : containersSiblingGroups(this))
        group->m_bMaximized = group == this;
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RecalcFrameLayout(this, win::FALSE);
}

void CSTKDockingPaneTabbedContainer::Restore() {
    if (!m_pDockingSite || !m_pParentContainer)
        return;
    // Clearing this one flag also ends the minimized state of the siblings, because IsMinimized
    // derives it.
    m_bMaximized = win::FALSE;
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RecalcFrameLayout(this, win::FALSE);
}

// Saves the laid-out size as the docking size, but only along the axis that matters for the
// group's side. A group docked left and 240 wide gets cx 240 and keeps its old cy. Floating groups
// and those without a direction save the width.
void CSTKDockingPaneTabbedContainer::NormalizeDockingSize() {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    const int direction = manager ? manager->GetPaneDirection(this) : stkDockNone;
    const bool sideways = direction == stkDockLeft || direction == stkDockRight || direction == stkDockNone ||
                          direction == stkDockFloating;
    if (sideways)
        m_szDocking.cx = m_rcWindow.right - m_rcWindow.left;
    else
        m_szDocking.cy = m_rcWindow.bottom - m_rcWindow.top;
    // Visible panes receive the same value, so a pane that leaves the group takes the current size
    // with it.
    for (CSTKDockingPaneBase* child : m_children) {
        if (child->IsHidden())
            continue;
        if (sideways)
            child->m_szDocking.cx = m_szDocking.cx;
        else
            child->m_szDocking.cy = m_szDocking.cy;
    }
}

void CSTKDockingPaneTabbedContainer::UpdateTabs() {
    if (!m_hWnd)
        return;
    // While the count is above zero, Reposition and RedrawControl do nothing, so rebuilding the
    // items does not set off a redraw for each one. It is a count because locked stretches may
    // nest.
    ++m_nLockUpdate;
    // The items are rebuilt from m_children in order. Item pointers fetched before this call must
    // be fetched again.
    DeleteAllItems();
    for (CSTKDockingPaneBase* child : m_children) {
        auto* pane = static_cast<CSTKDockingPane*>(child);
        CSTKTabManagerItem* item = InsertItem(GetItemCount());
        if (!item)
            continue;
        item->m_dwData = reinterpret_cast<win::UINT_PTR>(pane);
        item->SetCaption(pane->GetShortTitle());
        item->SetColor(pane->GetItemColor());
        item->m_strToolTip = pane->GetTitle();
        item->SetEnabled((pane->GetEnabled() & stkPaneEnableClient) != 0);
        if (pane == m_pSelectedPane)
            SetSelectedItem(item);
    }
    // The new items get their places at once: hit tests between now and the
    // next frame layout see the strip as drawn.
    if (CSTKDockingPanePaintManager* painter = GetDockingPaintManager()) {
        win::RECT client{};
        win::GetClientRect(m_hWnd, &client);
        painter->AdjustClientRect(this, client, win::TRUE);
    }
    // The point (-1, -1) lies off the buttons and drops a stale highlight; the next mouse move
    // sets it again.
    for (CSTKDockingPaneCaptionButton* button : m_captionButtons)
        button->CheckForMouseOver(win::POINT{-1, -1});
    --m_nLockUpdate;
}

void CSTKDockingPaneTabbedContainer::SwapPanes(CSTKDockingPane* first, CSTKDockingPane* second) {
    const int a = IndexOf(first);
    const int b = IndexOf(second);
    if (a < 0 || b < 0 || a == b)
        return;
    // Only the child order changes here. The caller must run UpdateTabs for the strip to follow.
    std::swap(m_children[static_cast<size_t>(a)], m_children[static_cast<size_t>(b)]);
}

// A drop on the group is refused in each case. The drag may still switch tabs, so that the user
// can reach the window of a pane behind the selected one.
win::DWORD CSTKDockingPaneTabbedContainer::OnDragOver(win::POINT pt) {
    CSTKTabPaintManager* tabs = GetPaintManager();
    if (tabs && tabs->m_bSelectOnDragOver && IsTabsVisible()) {
        CSTKDockingPane* pane = nullptr;
        if (CSTKTabManagerItem* item = CSTKTabManager::HitTest(pt))
            pane = reinterpret_cast<CSTKDockingPane*>(item->m_dwData);
        if (pane && pane != m_pSelectedPane)
            SelectPane(pane, win::FALSE, win::FALSE);
    }
    return win::DROPEFFECT_NONE;
}

// The group must fit whichever pane is selected, so it takes the largest minimum and the smallest
// maximum of its panes. Minimum widths of 100 and 150 with maximum widths of 32000 and 400 give
// 150 to 400, to which AdjustMinMaxInfo adds the frame.
void CSTKDockingPaneTabbedContainer::GetMinMaxInfo(win::MINMAXINFO* info) const {
    CSTKDockingPaneBase::GetMinMaxInfo(info);
    if (IsHidden())
        return;
    // A minimized group gets a maximum of zero along the splitter's axis; the frame added at the
    // end then leaves room for caption and tabs but none for a pane. The cast holds because
    // IsMinimized can be true only under a splitter.
    if (IsMinimized()) {
        const auto* parent = static_cast<const CSTKDockingPaneSplitterContainer*>(m_pParentContainer);
        if (parent->IsHorizontal())
            info->ptMaxTrackSize.x = 0;
        else
            info->ptMaxTrackSize.y = 0;
    } else {
        for (CSTKDockingPaneBase* child : m_children) {
            win::MINMAXINFO pane{};
            child->GetMinMaxInfo(&pane);
            info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, pane.ptMinTrackSize.x);
            info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, pane.ptMinTrackSize.y);
            info->ptMaxTrackSize.x = std::min(info->ptMaxTrackSize.x, pane.ptMaxTrackSize.x);
            info->ptMaxTrackSize.y = std::min(info->ptMaxTrackSize.y, pane.ptMaxTrackSize.y);
        }
    }
    AdjustMinMaxInfo(info, win::FALSE);
}

// The layout pass arrives here with rect in the site's client coordinates. The group moves its
// window, refreshes tabs and pin, and passes the remaining area on to the selected pane.
void CSTKDockingPaneTabbedContainer::OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) {
    // The site comes first: it may give the window a new parent, and the move below is relative to
    // that parent.
    SetDockingSite(site);
    m_rcWindow = rect;
    CreateContainer();
    if (!m_hWnd)
        return;
    win::RECT current{};
    // The window's rectangle arrives in screen coordinates and is mapped to the parent's client
    // area, so that it can be compared with rect.
    win::CWnd::GetWindowRect(&current);
    if (win::GetParent(m_hWnd))
        win::MapWindowPoints(nullptr, win::GetParent(m_hWnd), reinterpret_cast<win::POINT*>(&current), 2);
    // An unchanged window is left alone to avoid needless repainting, unless m_bEnsurePosition
    // says that its contents have changed.
    if (!STKRectEqual(current, rect) || m_bEnsurePosition) {
        win::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, win::TRUE);
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
        m_bEnsurePosition = win::FALSE;
    }
    if (!win::IsWindowVisible(m_hWnd))
        win::ShowWindow(m_hWnd, win::SW_SHOWNOACTIVATE);
    UpdateTabs();
    updatePinState();
    CSTKDockingPane* selected = m_pSelectedPane;
    if (!selected)
        return;
    win::RECT client{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    if (CSTKDockingPanePaintManager* painter = GetDockingPaintManager()) {
        // The lock stops Reposition from asking for another redraw while the painter lays out the
        // tabs.
        ++m_nLockUpdate;
        painter->AdjustClientRect(this, client, win::TRUE);
        --m_nLockUpdate;
    }
    // The pane expects site coordinates, like the group. With the group at (100, 50), an inner top
    // left of (2, 20) becomes (102, 70).
    STKOffsetRect(&client, rect.left, rect.top);
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!selected->IsValid() && manager) {
        // First show: the site attaches the pane's window (it may change
        // the whole layout while it answers).
        CSTKDockingPaneLayout* layout = m_pLayout;
        selected->ShowWindow(win::TRUE);
        // The order of the tests matters: layout is used only once it is known to be current, and
        // a member of this group is read only after the layout still lists it.
        if (manager->GetCurrentLayout() != layout || !layout->HasNode(this) || m_pSelectedPane != selected)
            return;
    } else if (selected->GetHwnd() && !win::IsWindowVisible(selected->GetHwnd())) {
        win::ShowWindow(selected->GetHwnd(), win::SW_SHOW);
    }
    selected->OnSizeParent(site, client, params);
}

void CSTKDockingPaneTabbedContainer::updatePinState() {
    // Auto-hidden is tested before floating, so a group in an auto-hide panel gets that state
    // wherever the panel sits.
    if (CSTKDockingPaneCaptionButton* pin = FindCaptionButton(STK_IDS_DOCKINGPANE_AUTOHIDE))
        pin->m_dwState =
            IsAutoHidden() ? stkPinAutoHidden : (containersInFloatingFrame(this) ? stkPinFloating : stkPinDocked);
}

void CSTKDockingPaneTabbedContainer::SetDockingSite(win::CWnd* site) {
    m_pDockingSite = site;
    // The window is moved to a new parent only when it really differs, and keeps its old one while
    // the site has no window. The panes learn the site either way.
    if (m_hWnd && site && site->m_hWnd && win::GetParent(m_hWnd) != site->m_hWnd)
        win::SetParent(m_hWnd, site->m_hWnd);
    for (CSTKDockingPaneBase* child : m_children)
        child->SetDockingSite(site);
}

void CSTKDockingPaneTabbedContainer::SetParentContainer(CSTKDockingPaneBase* parent) {
    m_pParentContainer = parent;
    // Detaching hides the window but keeps it and the site, so the group can be attached again
    // without creating a new one.
    if (!parent) {
        if (m_hWnd)
            win::ShowWindow(m_hWnd, win::SW_HIDE);
        return;
    }
    // Only the pointer is updated; the window itself changes parent later, in SetDockingSite.
    m_pDockingSite = parent->GetDockingSite();
}

void CSTKDockingPaneTabbedContainer::OnParentContainerChanged(CSTKDockingPaneBase* container) {
    m_pDockingSite = container ? container->GetDockingSite() : nullptr;
    // A caption switched off under the old parent comes back, so a parent that wants it hidden
    // must switch it off again.
    m_bTitleVisible = win::TRUE;
    // A group without a window of its own (floating, auto-hidden) is never
    // laid out here: its pin follows the move at once.
    updatePinState();
    if (IsAutoHidden()) {
        // The auto-hide strip's windows are their own piece's; until then
        // such a group shows nothing.
        if (m_hWnd)
            win::ShowWindow(m_hWnd, win::SW_HIDE);
        return;
    }
    CreateContainer();
}

// The answer depends on the direct parent alone, so a group is auto-hidden exactly as long as it
// sits in the panel.
win::BOOL CSTKDockingPaneTabbedContainer::IsAutoHidden() const {
    return m_pParentContainer && m_pParentContainer->GetType() == stkDockingPaneTypeAutoHidePanel;
}

CSTKDockingPaneBase* CSTKDockingPaneTabbedContainer::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map,
                                                           win::DWORD flags) {
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    auto* copy = manager ? static_cast<CSTKDockingPaneTabbedContainer*>(
                               manager->OnCreatePane(stkDockingPaneTypeTabbedContainer, layout))
                         : nullptr;
    if (!copy)
        return nullptr;
    // The group is recorded before its panes, so parents come before children in the map.
    if (map)
        map->emplace_back(this, copy);
    copy->m_szDocking = m_szDocking;
    copy->m_rcWindow = m_rcWindow;
    // The copy starts on the manager's main site even when the original sits in a floating frame.
    copy->m_pDockingSite = manager->GetSite();
    CSTKDockingPane* selected = nullptr;
    // A pane that cannot be cloned is left out and the rest are still copied.
    for (CSTKDockingPaneBase* child : m_children) {
        auto* pane = static_cast<CSTKDockingPane*>(child->Clone(layout, map, flags));
        if (!pane)
            continue;
        copy->AddPane(pane, win::FALSE);
        if (child == m_pSelectedPane)
            selected = pane;
    }
    // AddPane selected the first pane by itself, so the original's choice is applied once the
    // panes are in place.
    if (selected)
        copy->SelectPane(selected, win::FALSE, win::TRUE);
    return copy;
}

// The pane is taken out of the list and out of the tracking and selection pointers before anything
// else runs, because UpdateTabs and the parent's callback read that state. The group does not
// delete the pane, which belongs to the layout.
void CSTKDockingPaneTabbedContainer::RemovePane(CSTKDockingPaneBase* node) {
    const int at = IndexOf(node);
    if (at < 0)
        return;
    m_children.erase(m_children.begin() + at);
    if (m_pTrackingPane == node)
        m_pTrackingPane = nullptr;
    const bool wasSelected = m_pSelectedPane == node;
    if (wasSelected)
        m_pSelectedPane = nullptr;
    UpdateTabs();
    node->SetParentContainer(nullptr);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (m_children.empty()) {
        if (m_bActive) {
            m_bActive = win::FALSE;
            // The removed pane is passed because m_pSelectedPane may already have been cleared
            // above.
            if (manager)
                manager->SetActivePane(win::FALSE, static_cast<CSTKDockingPane*>(node));
        }
        // An empty group loses its window but stays a node of its layout.
        if (m_hWnd)
            DestroyWindow();
    }
    m_bEnsurePosition = win::TRUE;
    if (manager)
        manager->RecalcFrameLayout(this, win::TRUE);
    // The last pane of the list takes over the selection.
    if (wasSelected && !m_children.empty())
        SelectPane(static_cast<CSTKDockingPane*>(m_children.back()), win::TRUE, win::TRUE);
}

void CSTKDockingPaneTabbedContainer::DeletePane() {
    if (m_hWnd)
        DestroyWindow();
    // This may drop the last reference, so nothing may touch the object after it.
    InternalRelease();
}

win::LRESULT CSTKDockingPaneTabbedContainer::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // A handler may close the group it is running in. The extra reference keeps the object alive
    // until the message has been dealt with, and the handlers depend on it when they read members
    // after a notification.
    InternalAddRef();
    const win::LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    InternalRelease();
    return result;
}

void CSTKDockingPaneTabbedContainer::CreateContainer() {
    // Does nothing when the window exists, so callers may ask for it at any time.
    if (m_hWnd)
        return;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    // An auto-hidden group has a window only while it slides out (its site
    // is then the sliding window).
    if (IsAutoHidden() && (!manager || m_pDockingSite == manager->GetSite()))
        return;
    // The parents go first, since the site's window may itself be created on the way, and the next
    // test needs it.
    if (m_pParentContainer)
        m_pParentContainer->CreateContainer();
    // Groups of a layout that is not the current one get no window; this lets Clone fill a copy
    // without showing anything.
    if (!manager || manager->GetCurrentLayout() != m_pLayout || !m_pDockingSite || !m_pDockingSite->m_hWnd)
        return;
    // The window starts with zero size and gets its place in OnSizeParent.
    if (!CreateEx(0, "STKDockingPaneTabbedContainer", "",
                  win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN | win::WS_CLIPSIBLINGS, 0, 0, 0, 0,
                  m_pDockingSite->m_hWnd, nullptr))
        return;
    m_pDropTarget->Register(this);
    for (CSTKDockingPaneBase* child : m_children) {
        auto* pane = static_cast<CSTKDockingPane*>(child);
        if (pane->GetHwnd() && win::IsWindow(pane->GetHwnd()))
            win::SetParent(pane->GetHwnd(), m_hWnd);
    }
    // Panes given to the group before it had a window (a new floating
    // frame's) were parked hidden: the selected one shows now.
    if (m_pSelectedPane && manager->m_bLayoutCreated && m_pSelectedPane->GetHwnd() &&
        win::IsWindow(m_pSelectedPane->GetHwnd()))
        win::ShowWindow(m_pSelectedPane->GetHwnd(), win::SW_SHOW);
    // Earlier calls returned at once for lack of a window, so panes added before now get their
    // tabs here.
    UpdateTabs();
}

void CSTKDockingPaneTabbedContainer::InvalidatePane(win::BOOL reposition) {
    if (!m_hWnd || !m_pParentContainer || m_bInInvalidate)
        return;
    // The steps below may lead back to this method through the parent or the manager; the flag
    // breaks that circle.
    m_bInInvalidate = true;
    UpdateTabs();
    if (reposition)
        if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
            manager->RecalcFrameLayout(this, win::TRUE);
    win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
    m_pParentContainer->InvalidatePane(reposition);
    m_bInInvalidate = false;
}

// The group is active while the focus is in its window or any window below it. The manager hears
// of changes only, except when the focus stays inside the group but the active pane is no longer
// the selected one.
void CSTKDockingPaneTabbedContainer::OnFocusChanged() {
    if (!m_hWnd || !win::IsWindowVisible(m_hWnd))
        return;
    const win::HWND focus = win::GetFocus();
    const win::BOOL active = focus && (focus == m_hWnd || win::IsChild(m_hWnd, focus));
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (active != m_bActive) {
        m_bActive = active;
        if (manager)
            manager->SetActivePane(active, m_pSelectedPane);
        RedrawPane();
    } else if (active && manager && manager->GetActivePane() != m_pSelectedPane) {
        manager->SetActivePane(win::TRUE, m_pSelectedPane);
    }
}

void CSTKDockingPaneTabbedContainer::RedrawPane() {
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

void CSTKDockingPaneTabbedContainer::Reposition() {
    if (m_nLockUpdate > 0)
        return;
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RedrawPanes();
}

// In this class the name yields the tab painter, unlike the base method of the same name; the
// docking painter comes from GetDockingPaintManager.
CSTKTabPaintManager* CSTKDockingPaneTabbedContainer::GetPaintManager() const {
    CSTKDockingPanePaintManager* painter = GetDockingPaintManager();
    return painter ? painter->GetPaneTabPaintManager() : nullptr;
}

// A null rect repaints the whole window. Requests made under the update lock are dropped, not kept
// for later.
void CSTKDockingPaneTabbedContainer::RedrawControl(const win::RECT* rect, win::BOOL) {
    if (m_nLockUpdate <= 0 && m_hWnd)
        win::InvalidateRect(m_hWnd, rect, win::FALSE);
}

// With draw FALSE the call just tells whether there is an icon, so the caller can reserve room.
// The width in size.cx chooses the icon.
win::BOOL CSTKDockingPaneTabbedContainer::DrawIcon(win::CDC* dc, win::POINT pt, CSTKTabManagerItem* item,
                                                   win::BOOL draw, win::SIZE& size) {
    if (!item)
        return win::TRUE;
    CSTKTabPaintManager* tabs = GetPaintManager();
    if (!tabs || !tabs->m_bShowIcons)
        return win::FALSE;
    auto* pane = reinterpret_cast<CSTKDockingPane*>(item->m_dwData);
    CSTKImageManagerIcon* icon = pane ? pane->GetIcon(size.cx) : nullptr;
    if (!icon)
        return win::FALSE;
    if (draw)
        item->DrawImage(dc, win::RECT{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy}, icon);
    return win::TRUE;
}

// Asks the site first, and a nonzero answer keeps the pane open. The reference keeps the pane
// alive through ClosePane, and the closed notice goes out only if the current layout still holds
// it. Manager and layout sit in locals so that nothing is read from the group after the pane is
// closed.
void CSTKDockingPaneTabbedContainer::closePane(CSTKDockingPane* pane) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    CSTKDockingPaneLayout* layout = m_pLayout;
    pane->InternalAddRef();
    if (!manager->NotifyAction(stkPaneActionClosing, pane)) {
        manager->ClosePane(pane);
        if (manager->GetCurrentLayout() == layout && layout->HasNode(pane))
            manager->NotifyAction(stkPaneActionClosed, pane);
    }
    pane->InternalRelease();
}

void CSTKDockingPaneTabbedContainer::OnCaptionButtonClick(CSTKDockingPaneCaptionButton* button) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    // A button of a group that is gone (or holds nothing) does nothing.
    if (!button || !isLive() || !m_pSelectedPane)
        return;
    CSTKDockingPaneLayout* layout = m_pLayout;
    switch (button->GetID()) {
    case STK_IDS_DOCKINGPANE_CLOSE: {
        CSTKDockingPaneList panes;
        // The panes are copied last to first, so A, B, C close as C, B, A. The copy is needed
        // because RemovePane edits m_children.
        if (manager->m_bCloseGroupOnButtonClick)
            panes.assign(m_children.rbegin(), m_children.rend());
        else
            panes.push_back(m_pSelectedPane);
        for (CSTKDockingPaneBase* node : panes) {
            auto* pane = static_cast<CSTKDockingPane*>(node);
            // A node the site destroyed while it answered is gone.
            if (manager->GetCurrentLayout() != layout || !layout->HasNode(pane))
                return;
            // A pane that may not be closed is skipped and the others still close.
            if (!(pane->GetOptions() & stkPaneNoCloseable))
                closePane(pane);
        }
        return;
    }
    case STK_IDS_DOCKINGPANE_AUTOHIDE:
        if (!IsAutoHidden()) {
            CSTKDockingPane* pane = m_pSelectedPane;
            // A nonzero answer cancels the unpinning. After a zero one, group and pane are checked
            // again, because the site may have removed either.
            if (manager->NotifyAction(stkPaneActionUnpinning, pane) || !isLive() || !layout->HasNode(pane))
                return;
            // The focus goes to the site first, so that it does not stay in a pane about to be
            // hidden.
            if (m_pDockingSite && m_pDockingSite->m_hWnd)
                win::SetFocus(m_pDockingSite->m_hWnd);
            // This runs before HidePane, while m_rcWindow still holds the docked size.
            NormalizeDockingSize();
            manager->HidePane(pane);
            if (manager->GetCurrentLayout() == layout && layout->HasNode(pane))
                manager->NotifyAction(stkPaneActionUnpinned, pane);
        } else {
            manager->ToggleDocking(manager->m_bHideGroupOnButtonClick ? static_cast<CSTKDockingPaneBase*>(this)
                                                                      : m_pSelectedPane);
        }
        return;
    case STK_IDS_DOCKINGPANE_MAXIMIZE: Maximize(); return;
    case STK_IDS_DOCKINGPANE_RESTORE: Restore(); return;
    default: return;
    }
}

// TRUE means that the press is dealt with and must not go on to Track. That holds for the menu
// button even when there is no pane to show a menu for.
win::BOOL CSTKDockingPaneTabbedContainer::OnCaptionButtonDown(CSTKDockingPaneCaptionButton* button) {
    if (!button || button->GetID() != STK_IDS_DOCKINGPANE_MENU)
        return win::FALSE;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!m_pSelectedPane || !manager)
        return win::TRUE;
    // The owner may remove the group during the notification. The reference keeps the group, and
    // with it the button it owns, valid for the lines that follow.
    InternalAddRef();
    STK_DOCKINGPANE_MENU menu;
    menu.pane = m_pSelectedPane;
    menu.rcExclude = button->GetRect();
    // The button's rectangle is in the group's client coordinates, and the owner gets it in screen
    // coordinates.
    if (m_hWnd)
        win::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<win::POINT*>(&menu.rcExclude), 2);
    const bool rtl = manager->IsLayoutRTL() != 0;
    // The menu hangs below the button from its reading-side edge: for a screen rectangle from 180
    // to 195 with bottom 20, the point is (180, 20), or (195, 20) in a right-to-left layout.
    menu.x = rtl ? menu.rcExclude.right : menu.rcExclude.left;
    menu.y = menu.rcExclude.bottom;
    button->m_bPressed = win::TRUE;
    RedrawPane();
    manager->NotifyOwner(STK_DPN_CONTEXTMENU, reinterpret_cast<win::LPARAM>(&menu));
    button->m_bPressed = win::FALSE;
    RedrawPane();
    InternalRelease();
    return win::TRUE;
}

void CSTKDockingPaneTabbedContainer::onLButtonDown(win::POINT pt) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager)
        return;
    if (CSTKDockingPaneCaptionButton* button = HitTestCaptionButton(pt)) {
        // Activating moves the focus, which can run code of the site, so the group is checked
        // before the button is used.
        Activate();
        if (!isLive() || !m_hWnd)
            return;
        // The menu button acts on the press, the others on release through Track.
        if (m_pSelectedPane && OnCaptionButtonDown(button))
            return;
        // The loop dispatches messages: the group may lose its window or
        // its panes meanwhile, so the click runs only on a group still
        // standing (the group itself is held by WindowProc).
        if (button->Track(this, pt, win::TRUE) && isLive() && m_hWnd && m_pSelectedPane)
            OnCaptionButtonClick(button);
        return;
    }
    if (IsTabsVisible() && PerformClick(m_hWnd, pt, win::TRUE))
        return;
    const int hit = HitTestGroup(pt);
    if (hit == -2) {
        // An auto-hidden group cannot be dragged by its caption; the press only activates it.
        if (IsAutoHidden()) {
            Activate();
            return;
        }
        // The point is converted before Activate, while the window surely exists. The button state
        // is read afterwards, so a button already released starts no drag.
        win::POINT screen = pt;
        win::ClientToScreen(m_hWnd, &screen);
        Activate();
        // A drag from the caption moves the whole group.
        if (isLive() && (win::GetKeyState(win::VK_LBUTTON) & 0x8000) && m_pSelectedPane &&
            !manager->NotifyAction(stkPaneActionDragging, m_pSelectedPane) && isLive())
            if (CSTKDockingPaneContext* context = manager->GetDockingContext())
                context->Drag(this, screen);
        return;
    }
    CSTKDockingPane* pane = hit >= 0 ? GetItemPane(hit) : nullptr;
    if (!pane) {
        Activate();
        return;
    }
    // When the site forbids dragging, the tab is still selected, but no tracking starts.
    if (manager->NotifyAction(stkPaneActionDragging, pane)) {
        if (!isLive() || IndexOf(pane) < 0)
            return;
        SelectPane(pane, win::TRUE, win::FALSE);
        PerformMouseMove(m_hWnd, pt);
        RedrawPane();
        return;
    }
    if (!isLive() || IndexOf(pane) < 0 || !m_hWnd)
        return;
    // The tab places at the time of the press serve as fixed slots for the drag. Take tabs of 40
    // and 100 pixels and drag the first to x 45: slot 1 is hit and the two swap. Live places would
    // now put the other tab under the pointer and swap back on the next move; the saved slot 1
    // holds the dragged pane, so nothing happens.
    m_tabRects.clear();
    for (int i = 0; i < GetItemCount(); ++i)
        m_tabRects.push_back(GetItem(i)->GetRect());
    // Set before SelectPane so that RemovePane can clear it if the pane leaves meanwhile, which
    // the test below detects.
    m_pTrackingPane = pane;
    SelectPane(pane, win::TRUE, win::FALSE);
    if (!m_hWnd || m_pTrackingPane != pane)
        return;
    PerformMouseMove(m_hWnd, pt);
    // With the capture, moves outside the window still arrive, which is how onMouseMove notices a
    // pane pulled off the strip.
    win::SetCapture(m_hWnd);
    RedrawPane();
}

// Without a tracked pane this only updates hover states. With one, it swaps tabs while the pointer
// is on the strip and hands the pane to a docking drag once it leaves.
void CSTKDockingPaneTabbedContainer::onMouseMove(win::POINT pt) {
    if (m_hWnd)
        PerformMouseMove(m_hWnd, pt);
    CSTKDockingPane* tracking = m_pTrackingPane;
    if (!tracking) {
        for (CSTKDockingPaneCaptionButton* button : m_captionButtons)
            button->CheckForMouseOver(pt);
        return;
    }
    const auto inside = [](const win::RECT& rc, win::POINT p) {
        return p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
    };
    bool overTab = false;
    // Tabs may have come or gone since the press, so only slots that still have an item are
    // tested.
    const size_t count = std::min(m_tabRects.size(), static_cast<size_t>(GetItemCount()));
    for (size_t i = 0; i < count; ++i) {
        if (!inside(m_tabRects[i], pt))
            continue;
        overTab = true;
        CSTKDockingPane* other = GetItemPane(static_cast<int>(i));
        if (other == tracking)
            continue;
        SwapPanes(tracking, other);
        UpdateTabs();
        InvalidatePane(win::TRUE);
        return;
    }
    if (overTab)
        return;
    // Pulled off the strip: the pane leaves the group in a docking drag
    // unless the site keeps it.
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    // If the site keeps the pane, tracking goes on, and the question is asked again at the next
    // move off the strip.
    if (!manager || manager->NotifyAction(stkPaneActionDetaching, tracking))
        return;
    // From here on the local pointer is used: releasing the capture sends WM_CAPTURECHANGED, which
    // clears the member.
    m_pTrackingPane = nullptr;
    if (m_hWnd && win::GetCapture() == m_hWnd)
        win::ReleaseCapture();
    // The pane goes on in a docking drag of its own.
    if (!isLive() || IndexOf(tracking) < 0 || !m_hWnd)
        return;
    win::POINT screen = pt;
    win::ClientToScreen(m_hWnd, &screen);
    if (CSTKDockingPaneContext* context = manager->GetDockingContext())
        context->Drag(tracking, screen);
}

void CSTKDockingPaneTabbedContainer::onLButtonDblClk(win::POINT pt) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    // A double click on an enabled caption button must not toggle docking as well.
    if (!manager || HitTestCaptionButton(pt))
        return;
    if (IsTabsVisible() && PerformClick(m_hWnd, pt, win::TRUE))
        return;
    const int hit = HitTestGroup(pt);
    // A double click on the caption toggles the whole group, on a tab just that pane.
    if (hit == -2) {
        if (IsAutoHidden() && m_pSelectedPane && (m_pSelectedPane->GetOptions() & stkPaneNoHideable))
            return;
        manager->ToggleDocking(this);
    } else if (CSTKDockingPane* pane = hit >= 0 ? GetItemPane(hit) : nullptr) {
        manager->ToggleDocking(pane);
    }
}

void CSTKDockingPaneTabbedContainer::onRButtonDown(win::POINT pt) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager)
        return;
    // A right click off the tabs leaves the selection as it is and reports the group with its
    // current pane.
    const int hit = IsTabsVisible() ? HitTestGroup(pt) : -1;
    if (CSTKDockingPane* pane = hit >= 0 ? GetItemPane(hit) : nullptr) {
        SelectPane(pane, win::TRUE, win::TRUE);
        if (!isLive())
            return;
        manager->RecalcFrameLayout(this, win::FALSE);
    }
    if (!isLive())
        return;
    if (m_pSelectedPane)
        m_pSelectedPane->SetFocus();
    else if (m_hWnd)
        win::SetFocus(m_hWnd);
    manager->UpdateFocus();
    // The notice comes last, when selection and focus are in place. The pointer is cast to
    // CSTKDockingPaneBase first, because the class has several bases and the address can differ;
    // the receiver must cast back to that same type.
    if (isLive())
        manager->NotifyOwner(STK_DPN_RCLICK, reinterpret_cast<win::LPARAM>(static_cast<CSTKDockingPaneBase*>(this)));
}

win::BOOL CSTKDockingPaneTabbedContainer::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                                   win::LRESULT* result) {
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->GetToolTipContext()->FilterToolTipMessage(this, message, wParam, lParam);
    switch (message) {
    case win::WM_GETOBJECT:
        if (static_cast<long>(lParam) != OBJID_CLIENT)
            break;
        // The pair keeps the object alive across LresultFromObject, which takes a reference of its
        // own for the client.
        GetAccessibleFace()->AddRef();
        *result = LresultFromObject(IID_IAccessible, wParam, GetAccessibleFace());
        GetAccessibleFace()->Release();
        return win::TRUE;
    case win::WM_PAINT: {
        win::CPaintDC dc(this);
        win::RECT rc{};
        win::CWnd::GetClientRect(&rc);
        if (CSTKDockingPanePaintManager* painter = GetDockingPaintManager())
            painter->DrawPane(&dc, this, rc);
        *result = 0;
        return win::TRUE;
    }
    case STK_WM_PRINTCLIENT: {
        win::RECT rc{};
        win::CWnd::GetClientRect(&rc);
        win::CDC* dc = win::CDC::FromHandle(reinterpret_cast<win::HDC>(wParam));
        if (dc)
            if (CSTKDockingPanePaintManager* painter = GetDockingPaintManager())
                painter->DrawPane(dc, this, rc);
        *result = 1;
        return win::TRUE;
    }
    // Reporting the background as erased avoids flicker, since WM_PAINT has DrawPane cover the
    // client area.
    case win::WM_ERASEBKGND: *result = 1; return win::TRUE;
    case win::WM_LBUTTONDOWN:
        onLButtonDown(containersPoint(lParam));
        *result = 0;
        return win::TRUE;
    // Moves go on to the default handling, unlike the button messages, which end here.
    case win::WM_MOUSEMOVE: onMouseMove(containersPoint(lParam)); break;
    case win::WM_MOUSELEAVE:
        // A point outside the client area clears the hover of tabs and buttons.
        onMouseMove(win::POINT{-1, -1});
        *result = 0;
        return win::TRUE;
    case win::WM_LBUTTONUP:
        // Releasing over the strip just ends the tracking; swaps made on the way stay.
        m_pTrackingPane = nullptr;
        if (m_hWnd && win::GetCapture() == m_hWnd)
            win::ReleaseCapture();
        *result = 0;
        return win::TRUE;
    // Another window took the capture, so the tab drag ends without a button release.
    case win::WM_CAPTURECHANGED: m_pTrackingPane = nullptr; break;
    case win::WM_LBUTTONDBLCLK:
        onLButtonDblClk(containersPoint(lParam));
        *result = 0;
        return win::TRUE;
    case win::WM_RBUTTONDOWN:
        onRButtonDown(containersPoint(lParam));
        *result = 0;
        return win::TRUE;
    case win::WM_SETCURSOR: {
        // Over the caption's gripper the pointer shows that it moves the
        // group, when the manager says so.
        CSTKDockingPaneManager* manager = GetDockingPaneManager();
        CSTKDockingPanePaintManager* painter = GetDockingPaintManager();
        if (!manager || !painter || !manager->m_bShowMoveCursorOverCaption)
            break;
        win::POINT pt{};
        win::GetCursorPos(&pt);
        win::ScreenToClient(m_hWnd, &pt);
        const win::RECT gripper = painter->GetCaptionGripperRect(this);
        if (pt.x >= gripper.left && pt.x < gripper.right && pt.y >= gripper.top && pt.y < gripper.bottom) {
            // Returning TRUE stops the default handling from setting the cursor back.
            win::SetCursor(win::LoadCursor(nullptr, win::IDC_SIZEALL));
            *result = win::TRUE;
            return win::TRUE;
        }
        break;
    }
    case kContainersHelpHitTest: {
        // The help id of the pane under the point (a tab) or of the
        // selected pane; a pane without one answers with its id.
        const int hit = HitTestGroup(containersPoint(lParam));
        // Off the tabs, hit is -1 or -2 and the selected pane answers. A pane with help id 0 and
        // id 7 gives 0x20007; without any pane the result is 0.
        const CSTKDockingPane* pane = hit >= 0 ? GetItemPane(hit) : m_pSelectedPane;
        *result = pane ? 0x20000 + (pane->GetHelpID() ? pane->GetHelpID() : pane->GetID()) : 0;
        return win::TRUE;
    }
    default: break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace VNT
