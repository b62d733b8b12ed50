/*
 * Runs the auto-hide strips along the frame's edges and the window that slides a tab group out of
 * them. The panel keeps hidden groups as children, builds their tabs in RepositionTabs and turns a
 * hover, click or drag into ShowPane. That asks the site and opens a sliding window, which borrows
 * the group, moves by timer and watches cursor and focus to know when to collapse. Panel and
 * window are linked through m_pActiveWnd and m_pPanel, and closing undoes both links. The site may
 * rearrange or free things while it answers, so state is tested again after notifications.
 * HidePane moves docked panes into a panel.
 */
#include "toolkit/dockingpane/panes/DockingPaneAutoHidePanel.h"

#include "platform/mfc/ole/COleDropTarget.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>

namespace VNT {

namespace {

// Timers of the sliding window. Check watches cursor and focus, Expand and Collapse drive the
// animation in one direction each, and Close ends a window whose closing was delayed.
constexpr win::UINT_PTR kAutoHideTimerCheck = 1;
constexpr win::UINT_PTR kAutoHideTimerExpand = 2;
constexpr win::UINT_PTR kAutoHideTimerCollapse = 3;
constexpr win::UINT_PTR kAutoHideTimerClose = 4;
// Pixels left free beside the group on the side towards the frame's middle, where the resize grip
// lies. They are added to a pane's docking size to get the window's size and taken off again in
// OnResize.
constexpr int kAutoHideEdge = 4;

// The casts to short keep the sign: a low word of 0xFFFB must read as -5, not as 65531, when the
// mouse is left of the client area.
win::POINT autoHidePoint(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// Right and bottom are exclusive, so two adjoining rectangles do not both claim a point. An empty
// rectangle contains nothing, which CheckCollapse uses for a panel without window.
bool autoHideContains(const win::RECT& rc, win::POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// The answer may be null; callers then take no room and draw no tabs.
CSTKTabPaintManager* autoHideTabPainter(const CSTKDockingPaneBase* node) {
    CSTKDockingPanePaintManager* painter = node->GetPaintManager();
    return painter ? painter->GetAutoHideTabPaintManager() : nullptr;
}

}  // namespace

// The panel's strips.

CSTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::CAutoHidePanelTabManager(CSTKDockingPaneAutoHidePanel* panel)
    : m_pPanel(panel) {
    for (int index = 0; index < 2; ++index)
        if (CSTKTabManagerNavigateButton* button = GetNavigateButton(index))
            button->SetVisibility(0);
}

CSTKTabPaintManager* CSTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::GetPaintManager() const {
    return autoHideTabPainter(m_pPanel);
}

// A strip has no window of its own, so the panel's window is invalidated; a null rect stands for
// its whole client area.
void CSTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::RedrawControl(const win::RECT* rect, win::BOOL) {
    if (m_pPanel->m_hWnd)
        win::InvalidateRect(m_pPanel->m_hWnd, rect, win::FALSE);
}

// Serves measuring as well as drawing: with draw false it reports whether the tab has an icon of
// the asked size, without touching dc.
win::BOOL CSTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::DrawIcon(win::CDC* dc, win::POINT pt,
                                                                           CSTKTabManagerItem* item, win::BOOL draw,
                                                                           win::SIZE& size) {
    if (!item)
        return win::TRUE;
    CSTKTabPaintManager* painter = GetPaintManager();
    auto* pane = reinterpret_cast<CSTKDockingPane*>(item->m_dwData);
    CSTKImageManagerIcon* icon = pane ? pane->GetIcon(static_cast<int>(size.cx)) : nullptr;
    if (!painter || !painter->m_bShowIcons || !icon)
        return win::FALSE;
    if (draw)
        item->DrawImage(dc, win::RECT{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy}, icon);
    return win::TRUE;
}

int CSTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::GetPosition() const {
    // The tabs face away from the frame's edge.
    static const int positions[4] = {3, 1, 2, 0};
    const int side = m_pPanel->GetSide();
    // The side indexes the table, so side 1 gives position 1 and side 3 gives 0. A side outside 0
    // to 3 is treated like side 0.
    return side >= 0 && side < 4 ? positions[side] : 3;
}

CSTKDockingPane* CSTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::GetItemPane(int index) const {
    CSTKTabManagerItem* item = GetItem(index);
    return item ? reinterpret_cast<CSTKDockingPane*>(item->m_dwData) : nullptr;
}

// The drop target: a drag resting over a tab slides its group out.

class CSTKDockingPaneAutoHidePanel::CPanelDropTarget : public win::COleDropTarget {
public:
    explicit CPanelDropTarget(CSTKDockingPaneAutoHidePanel* owner) : m_pOwner(owner) {}
    win::DROPEFFECT OnDragOver(win::CWnd*, win::COleDataObject*, win::DWORD, win::CPoint point) override {
        return m_pOwner->OnDragOver(win::POINT{point.x, point.y});
    }

private:
    // Plain pointer back: the panel creates this target and deletes it in its own destructor, so
    // the target does not outlive it.
    CSTKDockingPaneAutoHidePanel* m_pOwner;
};

// The panel.

CSTKDockingPaneAutoHidePanel::CSTKDockingPaneAutoHidePanel(CSTKDockingPaneLayout* layout)
    : CSTKDockingPaneBaseContainer(stkDockingPaneTypeAutoHidePanel, layout),
      m_pDropTarget(new CPanelDropTarget(this)) {}

CSTKDockingPaneAutoHidePanel::~CSTKDockingPaneAutoHidePanel() {
    // The window goes before the drop target that is registered on it.
    if (m_hWnd)
        DestroyWindow();
    delete m_pDropTarget;
}

// Calling it again is harmless: with a window in place the answer is TRUE, and without a parent
// window it is FALSE. The window starts with no size, and OnLayout gives it its place.
win::BOOL CSTKDockingPaneAutoHidePanel::Create(win::CWnd* parent) {
    if (m_hWnd || !parent || !parent->m_hWnd)
        return m_hWnd != nullptr;
    if (!CreateEx(0, "STKDockingPaneAutoHidePanel", "",
                  win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent->m_hWnd, nullptr))
        return win::FALSE;
    // The one target serves successive windows, since OnLayout and RemovePane destroy the panel's
    // window and a later Create makes a new one.
    m_pDropTarget->Register(this);
    return win::TRUE;
}

// The thickness of the strip, measured away from the frame's edge, so it is a width for the left
// and right panels. A button height of 20 with margins of 2 and 1 gives 23; without a painter it
// is 0 and the panel takes no room.
int CSTKDockingPaneAutoHidePanel::GetPanelHeight() const {
    CSTKTabPaintManager* painter = autoHideTabPainter(this);
    if (!painter || !painter->GetAppearanceSet())
        return 0;
    CSTKTabPaintManager::CAppearanceSet* set = painter->GetAppearanceSet();
    const win::RECT margin = set->GetHeaderMargin();
    // Measured for an empty strip of this panel.
    CAutoHidePanelTabManager probe(const_cast<CSTKDockingPaneAutoHidePanel*>(this));
    return set->GetButtonHeight(&probe) + margin.top + margin.bottom;
}

// Cuts the strip off its side of rect and leaves the remainder to the next caller, so the order of
// the panels decides which of them gets a corner. With null params the remainder and the tabs are
// worked out, but the window is not moved.
void CSTKDockingPaneAutoHidePanel::OnLayout(win::CWnd* site, win::RECT* rect, win::AFX_SIZEPARENTPARAMS* params) {
    if (IsHidden()) {
        if (m_hWnd)
            DestroyWindow();
        return;
    }
    if (!m_hWnd && !Create(site))
        return;
    // m_rcLast keeps the rectangle as it came in, before the strip is cut off, so that it can be
    // compared from one pass to the next.
    if (params && !STKRectEqual(*rect, m_rcLast)) {
        // The frame changed size: whatever was slid out goes in at once.
        m_rcLast = *rect;
        CloseActiveWindow(win::FALSE);
        // The site heard of the collapse and may have taken the layout or the window away; then
        // there is nothing left to place.
        if (!m_pLayout || !m_hWnd)
            return;
    }
    const int h = GetPanelHeight();
    win::RECT strip = *rect;
    // Example for the right side: a rect from 0 to 800 and a thickness of 23 give a strip from 777
    // to 800 and leave 0 to 777.
    switch (m_nSide) {
    case stkDockRight:
        strip.left = rect->right - h;
        rect->right -= h;
        break;
    case stkDockTop:
        strip.bottom = rect->top + h;
        rect->top += h;
        break;
    case stkDockBottom:
        strip.top = rect->bottom - h;
        rect->bottom -= h;
        break;
    default:
        strip.right = rect->left + h;
        rect->left += h;
        break;
    }
    {
        win::CClientDC dc(this);
        // Tabs are placed in the panel's own client coordinates, hence the rectangle at 0, 0. The
        // device context is needed to measure the captions.
        RepositionTabs(&dc, win::RECT{0, 0, strip.right - strip.left, strip.bottom - strip.top});
    }
    if (params) {
        // Keeping the z-order prevents a layout pass from lifting the panel above a window that is
        // slid out.
        win::SetWindowPos(m_hWnd, nullptr, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top,
                          win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
    }
}

// Builds the strips anew on every call, so a pointer to a strip or a tab item must not be kept
// across it.
void CSTKDockingPaneAutoHidePanel::RepositionTabs(win::CDC* dc, win::RECT rc) {
    // The left and right panels start their tabs lower by the height of a visible top panel.
    if ((m_nSide == stkDockLeft || m_nSide == stkDockRight) && m_pLayout) {
        CSTKDockingPaneAutoHidePanel* top = m_pLayout->m_wndPanels[stkDockTop];
        if (top && !top->IsHidden())
            rc.top += top->GetPanelHeight();
    }
    m_tabManagers.clear();
    CSTKTabPaintManager* painter = autoHideTabPainter(this);
    if (!painter || !painter->GetAppearanceSet())
        return;
    const win::RECT margin = painter->GetAppearanceSet()->GetHeaderMargin();
    for (CSTKDockingPaneBase* child : m_children) {
        // Groups that are hidden get no strip, so an index into m_tabManagers is not an index into
        // m_children.
        if (child->IsHidden() || child->GetType() != stkDockingPaneTypeTabbedContainer)
            continue;
        auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(child);
        auto strip = std::make_unique<CAutoHidePanelTabManager>(this);
        // Stays -1 when the group has no selected pane, and the strip then has no current tab.
        int selected = -1;
        for (CSTKDockingPaneBase* node : group->m_children) {
            auto* pane = static_cast<CSTKDockingPane*>(node);
            CSTKTabManagerItem* item = strip->InsertItem(strip->GetItemCount());
            // Must be stored as CSTKDockingPane* because DrawIcon, GetItemPane and HitTest cast it
            // back to that type. A pane has two base classes, so the address of its
            // CSTKDockingPaneBase part would come back as a wrong pointer.
            item->m_dwData = reinterpret_cast<win::UINT_PTR>(pane);
            item->SetCaption(pane->GetShortTitle().GetString());
            item->SetColor(pane->GetItemColor());
            item->SetEnabled((pane->GetEnabled() & stkPaneEnableClient) != 0);
            if (pane == group->GetSelected())
                selected = item->GetIndex();
        }
        strip->SetCurSel(selected);
        painter->RepositionTabControl(strip.get(), dc, rc);
        // The rectangle runs on to the panel's far end, so it overlaps those of later strips; the
        // tabs themselves do not fill it.
        strip->m_rcControl = rc;
        // Strips follow one another along the edge: with 120 pixels of tabs and margins of 2 and 2
        // the next one starts 120 + 2 + 2 + 8 = 132 further on.
        const int advance = strip->GetItemsLength() + margin.left + margin.right + 8;
        if (m_nSide == stkDockTop || m_nSide == stkDockBottom)
            rc.left += advance;
        else
            rc.top += advance;
        m_tabManagers.push_back(std::move(strip));
    }
}

// A group that is already here is left alone. The group is listed and has its parent before the
// frame's layout is recalculated, so that pass already counts it.
void CSTKDockingPaneAutoHidePanel::AddPane(CSTKDockingPaneBase* group) {
    if (!group || IndexOf(group) >= 0)
        return;
    m_children.push_back(group);
    group->SetParentContainer(this);
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    win::CWnd* site = manager ? manager->GetSite() : nullptr;
    group->SetDockingSite(site);
    if (manager)
        manager->RecalcFrameLayout(this, win::TRUE);
    group->OnParentContainerChanged(this);
    // Keys must not go on reaching a pane that has just been tucked away, so focus inside the
    // group moves to the site's window.
    const win::HWND groupWindow = group->GetPaneHwnd();
    const win::HWND focus = win::GetFocus();
    if (groupWindow && focus && (focus == groupWindow || win::IsChild(groupWindow, focus)) && site && site->m_hWnd)
        win::SetFocus(site->m_hWnd);
    InvalidatePane(win::FALSE);
}

void CSTKDockingPaneAutoHidePanel::RemovePane(CSTKDockingPaneBase* node) {
    const int at = IndexOf(node);
    if (at < 0)
        return;
    // The sliding window still holds this group, so it goes first, and without asking the site.
    // The field is cleared before Close so that code run from there finds no active window.
    if (m_pActiveWnd && m_pActiveWnd->GetGroup() == node) {
        CSTKDockingPaneAutoHideWnd* wnd = m_pActiveWnd;
        m_pActiveWnd = nullptr;
        wnd->Close();
    }
    m_children.erase(m_children.begin() + at);
    InvalidatePane(win::FALSE);
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RecalcFrameLayout(this, win::TRUE);
    // The last group takes the window with it; OnLayout creates another when the panel is needed
    // again.
    if (m_children.empty() && m_hWnd)
        DestroyWindow();
    node->SetParentContainer(nullptr);
}

void CSTKDockingPaneAutoHidePanel::OnChildContainerChanged(CSTKDockingPaneBase*) {
    if (!m_pActiveWnd)
        return;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    // While the manager is attaching a pane the window is emptied now and destroyed a little
    // later; otherwise it closes at once.
    CloseActiveWindow(manager && manager->m_bAttachingPane);
}

// The tabs are rebuilt right away and not at the next paint, because HitTest relies on them in
// between.
void CSTKDockingPaneAutoHidePanel::InvalidatePane(win::BOOL) {
    if (!m_hWnd)
        return;
    win::RECT client{};
    win::GetClientRect(m_hWnd, &client);
    {
        win::CClientDC dc(this);
        RepositionTabs(&dc, client);
    }
    win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

CSTKDockingPaneBase* CSTKDockingPaneAutoHidePanel::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map,
                                                         win::DWORD) {
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    auto* copy =
        manager
            ? static_cast<CSTKDockingPaneAutoHidePanel*>(manager->OnCreatePane(stkDockingPaneTypeAutoHidePanel, layout))
            : nullptr;
    if (!copy)
        return nullptr;
    if (map)
        map->emplace_back(this, copy);
    copy->m_nSide = m_nSide;
    // A copy exists only if there was a manager, so the pointer needs no further test.
    copy->m_pDockingSite = manager->GetSite();
    for (CSTKDockingPaneBase* child : m_children) {
        // With a map hidden groups are cloned too, so that they get an entry in it; without a map
        // they are left out.
        if (child->IsHidden() && !map)
            continue;
        if (CSTKDockingPaneBase* clone = child->Clone(layout, map, 0)) {
            // Goes straight into the list, because AddPane would recalculate the frame's layout
            // and might move the focus.
            copy->m_children.push_back(clone);
            clone->SetParentContainer(copy);
            clone->OnParentContainerChanged(copy);
        }
    }
    return copy;
}

void CSTKDockingPaneAutoHidePanel::DeletePane() {
    // The layout is letting go: the slid-out window goes without asking.
    if (CSTKDockingPaneAutoHideWnd* wnd = m_pActiveWnd) {
        m_pActiveWnd = nullptr;
        wnd->Close();
    }
    if (m_hWnd)
        DestroyWindow();
    // May delete the panel, so nothing can follow it.
    InternalRelease();
}

// Slides out the group that holds pane. The group must be a direct child of this panel; for
// anything else the call does nothing.
void CSTKDockingPaneAutoHidePanel::ShowPane(CSTKDockingPane* pane, win::BOOL setFocus) {
    if (!pane || !m_pLayout)
        return;
    CSTKDockingPaneBase* parent = pane->GetContainer();
    if (!parent || parent->GetType() != stkDockingPaneTypeTabbedContainer || parent->GetContainer() != this)
        return;
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(parent);
    // The group is out already with this pane in front, so nothing is reopened. A collapse under
    // way is turned round if cursor or focus is back inside.
    if (m_pActiveWnd && m_pActiveWnd->GetGroup() == group && group->GetSelected() == pane) {
        if (setFocus)
            group->SelectPane(pane, win::TRUE, win::FALSE);
        // Tested anew, as selecting the pane may have closed the window.
        if (m_pActiveWnd && m_pActiveWnd->IsCollapsing())
            m_pActiveWnd->CheckCollapse();
        return;
    }
    CSTKDockingPaneLayout* layout = m_pLayout;
    CSTKDockingPaneManager* manager = layout->GetManager();
    // Keeps the panel alive across the notifications below, which may free its layout.
    InternalAddRef();
    // One group is out at a time over all four panels.
    CloseAllActiveWindows();
    // A non-zero answer from NotifyAction means that the site refuses.
    const bool cancelled = !manager || manager->NotifyAction(stkPaneActionExpanding, pane);
    // The site may have rearranged everything while it answered.
    const bool live = !cancelled && m_pLayout == layout && manager->GetCurrentLayout() == layout &&
                      layout->HasNode(pane) && pane->GetContainer() == group && group->GetContainer() == this;
    if (live) {
        // Selected before opening, because Open refuses a group without a selection and takes the
        // size from the selected pane. The focus follows afterwards, when the group is in its
        // window.
        group->SelectPane(pane, win::FALSE, win::TRUE);
        m_pActiveWnd = CSTKDockingPaneAutoHideWnd::Open(this, group);
        if (m_pActiveWnd && setFocus)
            group->SelectPane(pane, win::TRUE, win::FALSE);
        if (m_hWnd)
            win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
        manager->RecalcFrameLayout(this, win::FALSE);
    }
    InternalRelease();
}

// Asks the site, reports the collapse and lets the window go. A refusal leaves it open. With
// delayed the window itself lives on until a timer fires.
void CSTKDockingPaneAutoHidePanel::CloseActiveWindow(win::BOOL delayed) {
    CSTKDockingPaneAutoHideWnd* wnd = m_pActiveWnd;
    if (!wnd)
        return;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    InternalAddRef();
    bool go = true;
    if (CSTKDockingPaneTabbedContainer* group = wnd->GetGroup(); group && manager) {
        CSTKDockingPane* pane = group->GetSelected();
        go = !manager->NotifyAction(stkPaneActionCollapsing, pane);
        // The first notification may already have led to the window being closed, in which case
        // the second must not be sent.
        if (go && m_pActiveWnd == wnd && m_pLayout)
            manager->NotifyAction(stkPaneActionCollapsed, pane);
    }
    // A site that answered by closing everything has done the work.
    if (go && m_pActiveWnd == wnd && m_pLayout) {
        // Unlinked first, so that nothing below finds the window through the panel.
        m_pActiveWnd = nullptr;
        CSTKDockingPaneTabbedContainer* group = wnd->GetGroup();
        // In a delayed close the group is free at once: hidden, handed back to the site and
        // released. Just the empty window waits for its timer.
        if (delayed && group && wnd->m_hWnd) {
            if (const win::HWND groupWindow = group->GetPaneHwnd())
                win::ShowWindow(groupWindow, win::SW_HIDE);
            group->SetDockingSite(manager ? manager->GetSite() : nullptr);
            wnd->ReleaseGroup();
            // The panel may be gone when the timer fires, so the window must not point at it any
            // longer.
            wnd->m_pPanel = nullptr;
            win::SetTimer(wnd->m_hWnd, kAutoHideTimerClose, 50, nullptr);
        } else {
            wnd->Close();
        }
        if (m_hWnd)
            win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
    }
    InternalRelease();
}

void CSTKDockingPaneAutoHidePanel::CloseAllActiveWindows() {
    if (!m_pLayout)
        return;
    // The site may free the layout while it hears of a collapse: this
    // panel stays to see that its layout is gone.
    CSTKDockingPaneLayout* layout = m_pLayout;
    InternalAddRef();
    // The condition reads m_pLayout anew for each side and ends the loop once a handler has parted
    // this panel from its layout.
    for (int side = 0; side < 4 && m_pLayout == layout; ++side)
        if (CSTKDockingPaneAutoHidePanel* panel = layout->m_wndPanels[side])
            panel->CloseActiveWindow(win::FALSE);
    InternalRelease();
}

// Takes client coordinates. A hidden or disabled tab counts as a miss, so hovering, clicking and
// dragging pass over it alike.
CSTKDockingPane* CSTKDockingPaneAutoHidePanel::HitTest(win::POINT pt) const {
    for (const auto& strip : m_tabManagers) {
        CSTKTabManagerItem* item = strip->HitTest(pt);
        if (item && item->IsVisible() && item->IsEnabled())
            return reinterpret_cast<CSTKDockingPane*>(item->m_dwData);
    }
    return nullptr;
}

void CSTKDockingPaneAutoHidePanel::OnDraw(win::CDC* dc) {
    win::RECT client{};
    win::GetClientRect(m_hWnd, &client);
    CSTKTabPaintManager* painter = autoHideTabPainter(this);
    CSTKTabPaintManager::CColorSet* colors = painter ? painter->GetColorSet() : nullptr;
    const win::COLORREF first =
        colors ? static_cast<win::COLORREF>(colors->m_clrAutoHideFace.clrLight) : win::GetSysColor(win::COLOR_3DFACE);
    const win::COLORREF second = colors ? static_cast<win::COLORREF>(colors->m_clrAutoHideFace.clrDark) : first;
    if (first == second) {
        dc->FillSolidRect(&client, first);
    } else {
        // One gradient across the frame, so that the panels line up.
        win::RECT span = client;
        if (m_nSide == stkDockRight) {
            win::RECT window{};
            win::GetWindowRect(m_hWnd, &window);
            win::POINT origin{window.left, window.top};
            if (const win::HWND parent = win::GetParent(m_hWnd))
                win::ScreenToClient(parent, &origin);
            // The span begins at the parent's left edge, seen from this panel: a panel 1000 pixels
            // into the parent starts its gradient at -1000 and shows the part that belongs to its
            // place.
            span.left = -origin.x;
        }
        const int half = win::GetSystemMetrics(win::SM_CXFULLSCREEN) / 2;
        // A narrow panel would squeeze the gradient into a few pixels. With a client width of 23
        // and a full-screen width of 1920 the span is 960 wide, and the clip rectangle lets 23 of
        // them show.
        span.right = span.left + std::max(static_cast<int>(client.right - client.left), half);
        CSTKDrawHelpers::Instance().GradientFillClipped(dc, &span, first, second, win::TRUE, &client);
    }
    if (!painter)
        return;
    for (const auto& strip : m_tabManagers) {
        const win::RECT common = STKIntersectRect(strip->m_rcControl, client);
        // When earlier strips use up the edge, a later strip starts beyond the client area; the
        // intersection is empty and it is not drawn.
        if (common.left < common.right && common.top < common.bottom)
            painter->DrawTabControl(strip.get(), dc, strip->m_rcControl);
    }
}

// Answers that nothing can be dropped on the strip itself. Resting on a tab merely brings out the
// group, where the drag can go on.
win::DWORD CSTKDockingPaneAutoHidePanel::OnDragOver(win::POINT pt) {
    CSTKTabPaintManager* painter = autoHideTabPainter(this);
    if (painter && painter->m_bSelectOnDragOver)
        if (CSTKDockingPane* pane = HitTest(pt)) {
            CSTKDockingPaneBase* group = pane->GetContainer();
            // The call is repeated while the drag rests on a tab, so a group that is out must not
            // be opened again. Another tab of the same group does not switch panes here.
            if (!m_pActiveWnd || m_pActiveWnd->GetGroup() != group)
                ShowPane(pane, win::FALSE);
        }
    return win::DROPEFFECT_NONE;
}

void CSTKDockingPaneAutoHidePanel::onMouseMove(win::POINT pt) {
    // The strips also get the point -1, -1 sent on WM_MOUSELEAVE, which tells them that the mouse
    // is over none of their tabs.
    for (const auto& strip : m_tabManagers)
        strip->PerformMouseMove(m_hWnd, pt);
    if (pt.x == -1 && pt.y == -1)
        return;
    // A hover request is used up by the message it brings. Hover and leave both clear m_bTracking,
    // so the next move over a tab can ask again, while moves in between do not restart the hover
    // time.
    if (HitTest(pt) && !m_bTracking) {
        win::TRACKMOUSEEVENT track;
        track.dwFlags = win::TME_HOVER | win::TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = win::HOVER_DEFAULT;
        m_bTracking = win::TrackMouseEvent(&track);
    }
}

void CSTKDockingPaneAutoHidePanel::onMouseHover(win::POINT pt) {
    m_bTracking = win::FALSE;
    CSTKDockingPane* pane = HitTest(pt);
    if (!pane)
        return;
    // Hovering works only while the top-level window is active or in the foreground, so that
    // crossing a background application does not slide panes out.
    const win::HWND top = win::GetAncestor(m_hWnd, win::GA_ROOT);
    if (top != win::GetActiveWindow() && top != win::GetForegroundWindow())
        return;
    // Both tests are needed: the group may be out with another of its panes in front, and that
    // pane has to be changed.
    const bool shown = m_pActiveWnd && m_pActiveWnd->GetGroup() == pane->GetContainer() &&
                       m_pActiveWnd->GetGroup()->GetSelected() == pane;
    if (!shown)
        ShowPane(pane, win::FALSE);
}

// A click gives the pane the focus in either case, and focus in the group counts as inside in
// CheckCollapse, so the window stays out when the mouse leaves.
void CSTKDockingPaneAutoHidePanel::onLButtonDown(win::POINT pt) {
    CSTKDockingPane* pane = HitTest(pt);
    if (!pane)
        return;
    const bool shown = m_pActiveWnd && m_pActiveWnd->GetGroup() == pane->GetContainer() &&
                       m_pActiveWnd->GetGroup()->GetSelected() == pane;
    if (shown)
        pane->SetFocus();
    else
        ShowPane(pane, win::TRUE);
}

void CSTKDockingPaneAutoHidePanel::onRButtonDown(win::POINT pt) {
    // The parameter carries a CSTKDockingPaneBase pointer, whose address can differ from that of
    // the pane because of the two base classes; the receiver must cast it back to that type.
    if (CSTKDockingPane* pane = HitTest(pt))
        if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
            manager->NotifyOwner(STK_DPN_RCLICK,
                                 reinterpret_cast<win::LPARAM>(static_cast<CSTKDockingPaneBase*>(pane)));
}

win::LRESULT CSTKDockingPaneAutoHidePanel::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // A handler whose notification lets the site free the layout must not
    // see the panel go under it.
    InternalAddRef();
    const win::LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    InternalRelease();
    return result;
}

win::BOOL CSTKDockingPaneAutoHidePanel::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                                 win::LRESULT* result) {
    switch (message) {
    case win::WM_PAINT: {
        win::CPaintDC dc(this);
        OnDraw(&dc);
        *result = 0;
        return win::TRUE;
    }
    // Draws into the device context passed in wParam instead of one for the window; a null handle
    // draws nothing.
    case STK_WM_PRINTCLIENT: {
        win::CDC* dc = win::CDC::FromHandle(reinterpret_cast<win::HDC>(wParam));
        if (dc)
            OnDraw(dc);
        *result = 0;
        return win::TRUE;
    }
    // Reports the background as erased, because OnDraw fills the whole client area; erasing first
    // would flicker.
    case win::WM_ERASEBKGND: *result = 1; return win::TRUE;
    case win::WM_MOUSEMOVE:
        onMouseMove(autoHidePoint(lParam));
        *result = 0;
        return win::TRUE;
    case win::WM_MOUSELEAVE:
        // Leaving ends the tracking, so the flag must go or the next visit would not ask for a
        // hover.
        m_bTracking = win::FALSE;
        onMouseMove(win::POINT{-1, -1});
        *result = 0;
        return win::TRUE;
    case win::WM_MOUSEHOVER:
        onMouseHover(autoHidePoint(lParam));
        *result = 0;
        return win::TRUE;
    case win::WM_LBUTTONDOWN:
        onLButtonDown(autoHidePoint(lParam));
        *result = 0;
        return win::TRUE;
    case win::WM_RBUTTONDOWN:
        onRButtonDown(autoHidePoint(lParam));
        *result = 0;
        return win::TRUE;
    default: break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// The sliding window.

CSTKDockingPaneAutoHideWnd::CSTKDockingPaneAutoHideWnd(CSTKDockingPaneAutoHidePanel* panel,
                                                       CSTKDockingPaneTabbedContainer* group)
    : m_pGroup(group), m_pPanel(panel) {
    // The group may leave its layout while shown (the layout freed by a
    // site's handler): the window keeps the object until it lets go.
    group->InternalAddRef();
    m_nSide = panel->GetSide();
    // Tells the direction of sliding: top and bottom panels change the window's height, the others
    // its width.
    m_bVertical = m_nSide == stkDockTop || m_nSide == stkDockBottom;
}

// Answers a window that is already on its way out, or null. The object frees itself through its
// reference count, so callers must not delete it.
CSTKDockingPaneAutoHideWnd* CSTKDockingPaneAutoHideWnd::Open(CSTKDockingPaneAutoHidePanel* panel,
                                                             CSTKDockingPaneTabbedContainer* group) {
    if (!panel || !group || !group->GetSelected() || !panel->GetDockingPaneManager())
        return nullptr;
    auto* wnd = new CSTKDockingPaneAutoHideWnd(panel, group);
    if (!wnd->create()) {
        // The constructor took a reference on the group, which has to be given back when no window
        // came of it.
        wnd->ReleaseGroup();
        wnd->m_pPanel = nullptr;
        wnd->release();
        return nullptr;
    }
    return wnd;
}

// Null once the panel has let go of this window. site() and topScreenRect() build on it and then
// answer null and an empty rectangle.
CSTKDockingPaneManager* CSTKDockingPaneAutoHideWnd::manager() const {
    return m_pPanel ? m_pPanel->GetDockingPaneManager() : nullptr;
}

win::CWnd* CSTKDockingPaneAutoHideWnd::site() const {
    CSTKDockingPaneManager* owner = manager();
    return owner ? owner->GetSite() : nullptr;
}

// In screen coordinates. The qualified call takes the base class's version instead of an override.
win::RECT CSTKDockingPaneAutoHideWnd::topScreenRect() const {
    CSTKDockingPaneManager* owner = manager();
    CSTKDockingPaneLayout* layout = owner ? owner->GetCurrentLayout() : nullptr;
    CSTKDockingPaneSplitterContainer* top = layout ? layout->GetTopContainer() : nullptr;
    return top ? top->CSTKDockingPaneBase::GetWindowRect() : win::RECT{0, 0, 0, 0};
}

// Works out the open rectangle, creates the window in it, moves the group in and starts the
// animation and the watch on the cursor.
win::BOOL CSTKDockingPaneAutoHideWnd::create() {
    CSTKDockingPaneManager* owner = manager();
    win::CWnd* parent = site();
    CSTKDockingPane* selected = m_pGroup->GetSelected();
    if (!owner || !parent || !parent->m_hWnd || !selected)
        return win::FALSE;
    win::RECT rc = topScreenRect();
    win::MINMAXINFO mm{};
    GetMinMaxInfo(&mm, win::TRUE);
    // Example for a left panel: a docking width of 200 gives 204 with the edge. If the pane's
    // minimum were 250, that is 254 with the edge, the outer max would win and give 254.
    const int width = std::max(
        static_cast<int>(mm.ptMinTrackSize.x),
        std::min(static_cast<int>(mm.ptMaxTrackSize.x), static_cast<int>(selected->m_szDocking.cx) + kAutoHideEdge));
    const int height = std::max(
        static_cast<int>(mm.ptMinTrackSize.y),
        std::min(static_cast<int>(mm.ptMaxTrackSize.y), static_cast<int>(selected->m_szDocking.cy) + kAutoHideEdge));
    // Changes just the dimension that slides; the other one spans the top container. The rectangle
    // is still in screen coordinates, which mirroring does not turn round, so the side passes
    // through GetRTLDirection. SetStepPosition works in the parent's coordinates and takes m_nSide
    // as it is.
    switch (owner->GetRTLDirection(m_nSide)) {
    case stkDockRight: rc.left = rc.right - width; break;
    case stkDockTop: rc.bottom = rc.top + height; break;
    case stkDockBottom: rc.top = rc.bottom - height; break;
    default: rc.right = rc.left + width; break;
    }
    win::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<win::POINT*>(&rc), 2);
    // The fully open rectangle in the parent's coordinates; the animation steps are cut from it.
    m_rcFull = rc;
    win::RECT limits{};
    // The window does not exist yet, but the limits do not depend on it; just the grip does, and
    // that is not asked for. The arrow cursor tells the user that nothing can be dragged.
    const bool fixed = !GetResizeLimits(&limits, nullptr) || owner->m_bLockSplitters;
    m_hCursor = win::LoadCursor(nullptr, fixed ? win::IDC_ARROW : (m_bVertical ? win::IDC_SIZENS : win::IDC_SIZEWE));
    STKRegisterWindowClass(nullptr, "STKDockingPaneAutoHideWnd", 0);
    // Takes over the parent's mirroring, so that the coordinates of both windows run the same way.
    const win::DWORD exStyle =
        static_cast<win::DWORD>(win::GetWindowLongPtr(parent->m_hWnd, win::GWL_EXSTYLE)) & STKWsExLayoutRtl;
    if (!CreateEx(exStyle, "STKDockingPaneAutoHideWnd", "", win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN,
                  rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, parent->m_hWnd, nullptr))
        return win::FALSE;
    m_nStep = 0;
    m_bCollapsing = win::FALSE;
    win::SetTimer(m_hWnd, kAutoHideTimerExpand, kSTKAutoHideAnimationInterval, nullptr);
    // Needs the new window, because the group gets it as its site; Close hands the group back to
    // the frame's site.
    m_pGroup->SetDockingSite(this);
    // The first step shows at once and does not wait for a timer tick.
    SetStepPosition();
    // Shown without activation: whether the pane gets the focus is up to ShowPane.
    if (m_pGroup && m_pGroup->GetPaneHwnd())
        win::ShowWindow(m_pGroup->GetPaneHwnd(), win::SW_SHOWNOACTIVATE);
    win::SetTimer(m_hWnd, kAutoHideTimerCheck, kSTKAutoHideCollapseCheck, nullptr);
    m_nOutsideCountdown = kSTKAutoHideOutsideChecks;
    return win::TRUE;
}

// Gives back the reference taken by the constructor. The field is cleared first, so a second call
// does nothing.
void CSTKDockingPaneAutoHideWnd::ReleaseGroup() {
    if (CSTKDockingPaneTabbedContainer* group = m_pGroup) {
        m_pGroup = nullptr;
        group->InternalRelease();
    }
}

// May delete the object, so a caller that does not hold a reference of its own must not touch a
// member afterwards.
void CSTKDockingPaneAutoHideWnd::release() {
    if (--m_nRefs == 0)
        delete this;
}

// MFC calls this at the end of a window's destruction. It gives up the reference that stood for
// the window; WindowProc still holds one until the message is done.
void CSTKDockingPaneAutoHideWnd::PostNcDestroy() {
    if (m_pPanel && m_pPanel->m_pActiveWnd == this)
        m_pPanel->m_pActiveWnd = nullptr;
    m_pPanel = nullptr;
    release();
}

// Hides the window and lets go of group and panel at once, but leaves the destruction to a posted
// WM_CLOSE, since Close can run inside this window's own handlers.
void CSTKDockingPaneAutoHideWnd::Close() {
    if (!m_hWnd)
        return;
    win::ShowWindow(m_hWnd, win::SW_HIDE);
    if (m_pGroup && m_pGroup->m_pLayout) {
        const win::HWND groupWindow = m_pGroup->GetPaneHwnd();
        // The group may have moved elsewhere in the meantime; it is handed back only while its
        // window is still a child of this one.
        if (groupWindow && win::GetParent(groupWindow) == m_hWnd) {
            win::ShowWindow(groupWindow, win::SW_HIDE);
            // Has to happen before the window is destroyed, which would take its child windows
            // along, and before m_pPanel is cleared, which site() needs.
            m_pGroup->SetDockingSite(site());
        }
    }
    ReleaseGroup();
    if (m_pPanel && m_pPanel->m_pActiveWnd == this)
        m_pPanel->m_pActiveWnd = nullptr;
    m_pPanel = nullptr;
    // Without this a pending tick could still move a window that has let go. The close timer is
    // stopped in its own handler.
    for (win::UINT_PTR id : {kAutoHideTimerCheck, kAutoHideTimerExpand, kAutoHideTimerCollapse})
        win::KillTimer(m_hWnd, id);
    win::PostMessage(m_hWnd, win::WM_CLOSE, 0, 0);
}

void CSTKDockingPaneAutoHideWnd::SetStepPosition() {
    if (!m_hWnd)
        return;
    const int w = m_rcFull.right - m_rcFull.left;
    const int h = m_rcFull.bottom - m_rcFull.top;
    // Step m_nStep shows the share (m_nStep + 1) / m_nStepCount. With a width of 204 and 6 steps,
    // step 2 shows 204 * 3 / 6 = 102. Multiplying first keeps the rounding small and makes the
    // last step exactly the full size.
    const int k = m_nStep + 1;
    win::RECT rc = m_rcFull;
    switch (m_nSide) {
    case stkDockRight: rc.left = rc.right - w * k / m_nStepCount; break;
    case stkDockTop: rc.bottom = rc.top + h * k / m_nStepCount; break;
    case stkDockBottom: rc.top = rc.bottom - h * k / m_nStepCount; break;
    default: rc.right = rc.left + w * k / m_nStepCount; break;
    }
    // Put on top of its siblings at each step, as the docked panes lie in the same area; the
    // activation stays where it is.
    win::SetWindowPos(m_hWnd, win::HWND_TOP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                      win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW | win::SWP_NOOWNERZORDER);
    // The client area has a new size, and for the left and top sides the group's position is
    // counted from its far end.
    RecalcLayout();
    win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

void CSTKDockingPaneAutoHideWnd::RecalcLayout() {
    if (!m_pGroup || !m_hWnd)
        return;
    win::RECT client{};
    win::GetClientRect(m_hWnd, &client);
    // The group keeps its full size, anchored at the edge away from the
    // panel, so that the part nearest the frame's middle shows first.
    const int w = m_rcFull.right - m_rcFull.left - kAutoHideEdge;
    const int h = m_rcFull.bottom - m_rcFull.top - kAutoHideEdge;
    win::RECT rc{0, 0, w, h};
    switch (m_nSide) {
    case stkDockRight: rc = win::RECT{kAutoHideEdge, 0, kAutoHideEdge + w, h}; break;
    case stkDockTop: rc = win::RECT{0, client.bottom - kAutoHideEdge - h, w, client.bottom - kAutoHideEdge}; break;
    case stkDockBottom: rc = win::RECT{0, kAutoHideEdge, w, kAutoHideEdge + h}; break;
    // Example: a full width of 204 at the first of 6 steps leaves a client width of 34. The group,
    // 200 wide, runs from 34 - 4 - 200 = -170 to 30, so its right part shows next to the free
    // edge.
    default: rc = win::RECT{client.right - kAutoHideEdge - w, 0, client.right - kAutoHideEdge, h}; break;
    }
    win::AFX_SIZEPARENTPARAMS params;
    params.rect = rc;
    m_pGroup->OnSizeParent(this, rc, &params);
}

// Starts from 0 to 32000 and lets the selected pane and then its group narrow that. withEdge turns
// the limits of the pane into those of the window, in the sliding direction.
void CSTKDockingPaneAutoHideWnd::GetMinMaxInfo(win::MINMAXINFO* info, win::BOOL withEdge) const {
    *info = win::MINMAXINFO{};
    info->ptMinTrackSize = win::POINT{0, 0};
    info->ptMaxTrackSize = win::POINT{32000, 32000};
    if (m_pGroup && m_pGroup->GetSelected()) {
        m_pGroup->GetSelected()->GetMinMaxInfo(info);
        m_pGroup->AdjustMinMaxInfo(info, win::FALSE);
    }
    if (withEdge) {
        if (m_bVertical) {
            info->ptMinTrackSize.y += kAutoHideEdge;
            info->ptMaxTrackSize.y += kAutoHideEdge;
        } else {
            info->ptMinTrackSize.x += kAutoHideEdge;
            info->ptMaxTrackSize.x += kAutoHideEdge;
        }
    }
}

// Works out in screen coordinates how far the dragged side may go, and in client coordinates where
// the grip lies. The answer is FALSE when there is no room to resize.
win::BOOL CSTKDockingPaneAutoHideWnd::GetResizeLimits(win::RECT* limits, win::RECT* edge) const {
    CSTKDockingPaneManager* owner = manager();
    const win::RECT top = topScreenRect();
    *limits = top;
    // The distance the dragged side keeps from both ends of the area, whatever the pane's own
    // limits allow.
    const int a = (owner ? owner->m_nSplitterGap : 0) + kAutoHideEdge;
    win::MINMAXINFO mm{};
    GetMinMaxInfo(&mm, m_nSide == stkDockRight || m_nSide == stkDockBottom);
    const int minX = static_cast<int>(mm.ptMinTrackSize.x), maxX = static_cast<int>(mm.ptMaxTrackSize.x);
    const int minY = static_cast<int>(mm.ptMinTrackSize.y), maxY = static_cast<int>(mm.ptMaxTrackSize.y);
    win::RECT window{};
    if (m_hWnd)
        win::GetClientRect(m_hWnd, &window);
    win::RECT grip = window;
    switch (m_nSide) {
    case stkDockRight:
        // Example: an area from 0 to 1000, a splitter gap of 4 and a pane minimum of 100 give a =
        // 8 and minX = 104, so the side can move up to 896. With the usual maximum of 32000 the
        // other end is 8.
        limits->right = top.right - std::max(a, minX);
        limits->left = std::max(static_cast<int>(top.left) + a, static_cast<int>(top.right) - maxX);
        grip.right = grip.left + kAutoHideEdge;
        break;
    case stkDockTop:
        limits->top = top.top + std::max(a, minY);
        limits->bottom = std::min(static_cast<int>(top.bottom) - a, static_cast<int>(top.top) + maxY);
        grip.top = grip.bottom - kAutoHideEdge;
        break;
    case stkDockBottom:
        limits->bottom = top.bottom - std::max(a, minY);
        limits->top = std::max(static_cast<int>(top.top) + a, static_cast<int>(top.bottom) - maxY);
        grip.bottom = grip.top + kAutoHideEdge;
        break;
    default:
        limits->left = top.left + std::max(a, minX);
        limits->right = std::min(static_cast<int>(top.right) - a, static_cast<int>(top.left) + maxX);
        grip.left = grip.right - kAutoHideEdge;
        break;
    }
    if (edge)
        *edge = grip;
    // Equal ends leave a single position, which counts as not resizable.
    return m_bVertical ? limits->top < limits->bottom : limits->left < limits->right;
}

// Both rectangles are in screen coordinates. Just the dragged side is taken from edge; the rest
// comes from top, so the window goes on spanning the whole area.
void CSTKDockingPaneAutoHideWnd::OnResize(win::RECT edge, win::RECT top) {
    CSTKDockingPaneManager* owner = manager();
    win::CWnd* parent = site();
    if (!m_pGroup || !owner || !parent)
        return;
    win::RECT rc = top;
    switch (owner->GetRTLDirection(m_nSide)) {
    case stkDockRight: rc.left = edge.left; break;
    case stkDockTop: rc.bottom = edge.bottom; break;
    case stkDockBottom: rc.top = edge.top; break;
    default: rc.right = edge.right; break;
    }
    // Stored without the edge, so that the next opening gets the same size: a window 304 wide
    // stores 300, and create adds the 4 again.
    if (CSTKDockingPane* selected = m_pGroup->GetSelected()) {
        if (m_bVertical)
            selected->m_szDocking.cy = rc.bottom - rc.top - kAutoHideEdge;
        else
            selected->m_szDocking.cx = rc.right - rc.left - kAutoHideEdge;
    }
    win::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<win::POINT*>(&rc), 2);
    m_rcFull = rc;
    // The last step shows the full rectangle, so a drag during the expansion finishes it; the next
    // tick finds no step left and reports the window as expanded.
    m_nStep = m_nStepCount - 1;
    SetStepPosition();
}

// The return value tells whether the window is still in use, not what the site said; that goes
// into cancelled.
win::BOOL CSTKDockingPaneAutoHideWnd::notify(int action, win::BOOL* cancelled) {
    CSTKDockingPaneManager* owner = manager();
    CSTKDockingPane* pane = m_pGroup ? m_pGroup->GetSelected() : nullptr;
    ++m_nRefs;
    const win::BOOL answer = owner ? owner->NotifyAction(action, pane) : win::FALSE;
    // Read before release(), which may delete the object.
    const bool alive = m_hWnd != nullptr && m_pPanel != nullptr;
    if (cancelled)
        *cancelled = answer;
    release();
    return alive ? win::TRUE : win::FALSE;
}

// Decides from cursor and focus whether the window stays. It runs on the check timer, on mouse
// moves during a collapse and from ShowPane. During a resize it does nothing, since the cursor may
// then be well outside.
void CSTKDockingPaneAutoHideWnd::CheckCollapse() {
    if (m_bResizing || !m_pPanel || m_pPanel->m_pActiveWnd != this || !m_pGroup)
        return;
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    win::RECT window{};
    win::GetWindowRect(m_hWnd, &window);
    // Stays empty for a panel without window and then contains no point.
    win::RECT strip{};
    if (m_pPanel->m_hWnd)
        win::GetWindowRect(m_pPanel->m_hWnd, &strip);
    // The group holds the focus whether or not the frame's idle pass has
    // told it so yet.
    const win::HWND focus = win::GetFocus();
    const win::HWND groupWindow = m_pGroup->GetPaneHwnd();
    const bool focused =
        m_pGroup->IsActive() || (focus && groupWindow && (focus == groupWindow || win::IsChild(groupWindow, focus)));
    // The tab strip counts as inside, so the way from the tab to the window does not start a
    // collapse.
    const bool inside = focused || autoHideContains(window, cursor) || autoHideContains(strip, cursor);
    if (inside) {
        m_nOutsideCountdown = kSTKAutoHideOutsideChecks;
        // The expand timer was stopped when the window was fully open, so it is started again.
        // m_nStep is kept, and the window slides out from where it stands.
        if (m_bCollapsing) {
            m_bCollapsing = win::FALSE;
            win::KillTimer(m_hWnd, kAutoHideTimerCollapse);
            win::SetTimer(m_hWnd, kAutoHideTimerExpand, kSTKAutoHideAnimationInterval, nullptr);
        }
        return;
    }
    // The cursor must be outside for several checks in a row: with a count of 3 the third such
    // check goes on to ask the site. Once collapsing, the timer does the rest.
    if (m_bCollapsing || --m_nOutsideCountdown > 0)
        return;
    win::BOOL cancelled = win::FALSE;
    // The extra reference keeps the object while the site answers, and so
    // does this frame's copy of the handle check.
    ++m_nRefs;
    const win::BOOL alive = notify(stkPaneActionCollapsing, &cancelled);
    if (alive) {
        if (cancelled) {
            // After a refusal the count starts over, so the site is not asked again at the very
            // next check.
            m_nOutsideCountdown = kSTKAutoHideOutsideChecks;
        } else {
            m_bCollapsing = win::TRUE;
            win::SetTimer(m_hWnd, kAutoHideTimerCollapse, kSTKAutoHideAnimationInterval, nullptr);
        }
    }
    release();
}

void CSTKDockingPaneAutoHideWnd::onTimer(win::UINT_PTR id) {
    switch (id) {
    case kAutoHideTimerCheck: CheckCollapse(); return;
    case kAutoHideTimerExpand:
        // A collapse can begin while the expand timer still runs; its ticks must not push the
        // window out again.
        if (m_bCollapsing)
            return;
        // With 6 steps, create showed step 0, the next five ticks show 1 to 5, and the sixth ends
        // the expansion.
        if (++m_nStep < m_nStepCount) {
            SetStepPosition();
            return;
        }
        // Brought back into range, so that a later collapse starts from the fully open position.
        m_nStep = m_nStepCount - 1;
        win::KillTimer(m_hWnd, kAutoHideTimerExpand);
        notify(stkPaneActionExpanded, nullptr);
        return;
    case kAutoHideTimerCollapse: {
        if (!m_bCollapsing)
            return;
        // Step 0 is still shown; the tick that would reach -1 ends the collapse.
        if (--m_nStep >= 0) {
            SetStepPosition();
            return;
        }
        m_bCollapsing = win::FALSE;
        win::KillTimer(m_hWnd, kAutoHideTimerCollapse);
        ++m_nRefs;
        // The site may have closed the window while it heard of the collapse; then there is
        // nothing more to do.
        if (notify(stkPaneActionCollapsed, nullptr)) {
            if (m_pPanel && m_pPanel->m_pActiveWnd == this)
                m_pPanel->m_pActiveWnd = nullptr;
            Close();
        }
        release();
        return;
    }
    case kAutoHideTimerClose:
        win::KillTimer(m_hWnd, kAutoHideTimerClose);
        // By now the window has neither group nor panel, so Close merely hides it and posts the
        // message that destroys it.
        Close();
        return;
    default: return;
    }
}

void CSTKDockingPaneAutoHideWnd::onPaint() {
    win::CPaintDC dc(this);
    win::RECT rc{};
    win::GetClientRect(m_hWnd, &rc);
    CSTKDockingPanePaintManager* painter = m_pPanel ? m_pPanel->GetPaintManager() : nullptr;
    // A window waiting for its delayed close has no panel and so no painter; it is filled with the
    // system's face colour.
    auto color = [&](int index) { return painter ? painter->GetColor(index) : win::GetSysColor(win::COLOR_3DFACE); };
    dc.FillSolidRect(&rc, color(51));
    auto column = [&](int x, int index) {
        win::RECT line{x, rc.top, x + 1, rc.bottom};
        dc.FillSolidRect(&line, color(index));
    };
    auto row = [&](int y, int index) {
        win::RECT line{rc.left, y, rc.right, y + 1};
        dc.FillSolidRect(&line, color(index));
    };
    // The lines lie in the free edge, on the side towards the frame's middle: two at the outer end
    // for the left and top sides, one a pixel further in for the others.
    switch (m_nSide) {
    case stkDockRight: column(rc.left + 1, 20); break;
    case stkDockTop:
        row(rc.bottom - 1, 18);
        row(rc.bottom - 2, 16);
        break;
    case stkDockBottom: row(rc.top + 1, 20); break;
    default:
        column(rc.right - 1, 18);
        column(rc.right - 2, 16);
        break;
    }
}

// Resizes in a message loop of its own that runs until the button goes up, Escape is pressed or
// the capture is lost. It starts only on the grip and only if there is room to move.
void CSTKDockingPaneAutoHideWnd::onLButtonDown(win::POINT pt) {
    CSTKDockingPaneManager* owner = manager();
    win::RECT limits{};
    win::RECT edge{};
    if (!owner || owner->m_bLockSplitters || !m_pGroup || !GetResizeLimits(&limits, &edge) ||
        !autoHideContains(edge, pt))
        return;
    // Holds off CheckCollapse, whose timer goes on being served by the loop below.
    m_bResizing = win::TRUE;
    // A dispatched message may close the window; the reference keeps the object until the loop has
    // seen that.
    ++m_nRefs;
    win::SetCapture(m_hWnd);
    const win::RECT top = topScreenRect();
    win::RECT dragged{};
    win::GetWindowRect(m_hWnd, &dragged);
    win::MSG msg{};
    while (m_hWnd && win::GetCapture() == m_hWnd && win::GetMessage(&msg, nullptr, 0, 0)) {
        // Escape ends the drag but does not undo it: the sizes have been applied along the way and
        // the last one stays.
        if (msg.message == win::WM_LBUTTONUP || (msg.message == win::WM_KEYDOWN && msg.wParam == win::VK_ESCAPE))
            break;
        // The loop takes messages for the whole thread, so the others are passed on to let
        // painting and timers continue.
        if (msg.message != win::WM_MOUSEMOVE) {
            win::DispatchMessage(&msg);
            continue;
        }
        win::POINT at{};
        win::GetCursorPos(&at);
        // GetResizeLimits has made sure that the lower bound lies below the upper one in the
        // sliding direction, as clamp requires.
        at.x = std::clamp(static_cast<int>(at.x), static_cast<int>(limits.left), static_cast<int>(limits.right));
        at.y = std::clamp(static_cast<int>(at.y), static_cast<int>(limits.top), static_cast<int>(limits.bottom));
        // dragged is in screen coordinates, so the side to move is the one after mirroring, as in
        // OnResize.
        switch (owner->GetRTLDirection(m_nSide)) {
        case stkDockRight: dragged.left = at.x; break;
        case stkDockTop: dragged.bottom = at.y; break;
        case stkDockBottom: dragged.top = at.y; break;
        default: dragged.right = at.x; break;
        }
        OnResize(dragged, top);
    }
    // Another window may have taken the capture in the meantime and must keep it.
    if (m_hWnd && win::GetCapture() == m_hWnd)
        win::ReleaseCapture();
    m_bResizing = win::FALSE;
    release();
}

win::LRESULT CSTKDockingPaneAutoHideWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Destroying the window gives up its own reference while the message is still being handled;
    // this one puts off the deletion until the handler has returned.
    ++m_nRefs;
    const win::LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    release();
    return result;
}

win::BOOL CSTKDockingPaneAutoHideWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                               win::LRESULT* result) {
    switch (message) {
    case win::WM_PAINT:
        onPaint();
        *result = 0;
        return win::TRUE;
    case win::WM_ERASEBKGND: *result = 1; return win::TRUE;
    case win::WM_TIMER:
        onTimer(static_cast<win::UINT_PTR>(wParam));
        *result = 0;
        return win::TRUE;
    case win::WM_CLOSE:
        // The posted end of Close. The destruction leads to PostNcDestroy, which drops the
        // window's reference.
        DestroyWindow();
        *result = 0;
        return win::TRUE;
    case win::WM_SETCURSOR:
        // The low word holds the hit-test code. Outside the client area the default handling picks
        // the cursor.
        if (static_cast<short>(lParam & 0xFFFF) == win::HTCLIENT && m_hCursor) {
            win::SetCursor(m_hCursor);
            *result = 1;
            return win::TRUE;
        }
        break;
    case win::WM_LBUTTONDOWN:
        onLButtonDown(autoHidePoint(lParam));
        *result = 0;
        return win::TRUE;
    case win::WM_MOUSEMOVE:
        // Does not wait for the next check, so a shrinking window turns round as soon as the
        // cursor is back on it.
        if (m_bCollapsing)
            CheckCollapse();
        *result = 0;
        return win::TRUE;
    default: break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// The layout's move into a panel.

void CSTKDockingPaneLayout::HidePane(CSTKDockingPaneBase* node) {
    // Moves the panes of node into the auto-hide panel of the side where they are docked, creating
    // the panel if the layout has none there yet.
    if (!node || !m_pManager)
        return;
    int side = GetPaneDirection(node);
    // A node without a clear side goes to the left panel.
    if (side < stkDockLeft || side > stkDockBottom)
        side = stkDockLeft;
    // A reference into the layout's array, so that a panel created below is stored there by the
    // assignment.
    CSTKDockingPaneAutoHidePanel*& panel = m_wndPanels[side];
    if (!panel) {
        panel =
            static_cast<CSTKDockingPaneAutoHidePanel*>(m_pManager->OnCreatePane(stkDockingPaneTypeAutoHidePanel, this));
        if (!panel)
            return;
        panel->SetSide(side);
        panel->m_pDockingSite = m_pManager->GetSite();
    }
    // Collected beforehand, because taking panes out changes the tree that is being searched.
    CSTKDockingPaneList panes;
    node->FindPane(stkDockingPaneTypePane, &panes);
    // Panes that came from the same docking holder as a group already in
    // the panel join that group.
    const STK_DOCKINGPANE_INFO* first =
        panes.empty() ? nullptr : FindPaneInfo(static_cast<CSTKDockingPane*>(panes.front()));
    // The first pane stands for the whole list, and likewise the first pane of each group for that
    // group.
    if (first && first->dockingHolder) {
        for (CSTKDockingPaneBase* child : panel->m_children) {
            auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(child);
            CSTKDockingPaneBase* lead = group->GetFirstPane();
            const STK_DOCKINGPANE_INFO* leadInfo = lead ? FindPaneInfo(static_cast<CSTKDockingPane*>(lead)) : nullptr;
            if (!leadInfo || leadInfo->dockingHolder != first->dockingHolder)
                continue;
            for (CSTKDockingPaneBase* item : panes) {
                auto* pane = static_cast<CSTKDockingPane*>(item);
                if (pane->GetOptions() & stkPaneNoHideable)
                    continue;
                // A pane has one parent at a time, so it leaves the old container before it joins
                // the group.
                if (CSTKDockingPaneBase* parent = pane->GetContainer())
                    parent->RemovePane(pane);
                group->AddPane(pane, win::TRUE);
            }
            // The group was in the panel already, so AddPane on the panel would do nothing; its
            // tabs are rebuilt here instead.
            panel->InvalidatePane(win::TRUE);
            return;
        }
    }
    auto* group =
        static_cast<CSTKDockingPaneTabbedContainer*>(m_pManager->OnCreatePane(stkDockingPaneTypeTabbedContainer, this));
    if (!group)
        return;
    group->m_pDockingSite = m_pManager->GetSite();
    group->m_szDocking = node->m_szDocking;
    // Noted before the panes move, since taking them out can change the selection of node. A node
    // that is not a tab group is taken to be a single pane.
    CSTKDockingPane* selected = node->GetType() == stkDockingPaneTypeTabbedContainer
                                    ? static_cast<CSTKDockingPaneTabbedContainer*>(node)->GetSelected()
                                    : static_cast<CSTKDockingPane*>(node);
    for (CSTKDockingPaneBase* item : panes) {
        auto* pane = static_cast<CSTKDockingPane*>(item);
        // Panes that may not be hidden stay behind when a group is moved; a pane passed in by
        // itself is moved regardless.
        if (node->GetType() != stkDockingPaneTypePane && (pane->GetOptions() & stkPaneNoHideable))
            continue;
        if (CSTKDockingPaneBase* parent = pane->GetContainer())
            parent->RemovePane(pane);
        group->AddPane(pane, win::FALSE);
    }
    // The former selection is restored if that pane came along, which it did not if it had to stay
    // behind.
    if (selected && selected->GetContainer() == group)
        group->SelectPane(selected, win::FALSE, win::TRUE);
    // Added last, with its panes and selection in place, because the panel builds the tabs from
    // them straight away.
    panel->AddPane(group);
}

}  // namespace VNT
