#include "toolkit/dockingpane/panes/DockingPaneContainers.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"

#include <algorithm>

namespace VNT {

namespace {

win::POINT containersPoint(win::LPARAM lParam)
{
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

bool containersInFloatingFrame(const CSTKDockingPaneBase* node)
{
    for (const CSTKDockingPaneBase* n = node; n; n = n->GetContainer())
        if (n->GetType() == stkDockingPaneTypeMiniWnd)
            return true;
    return false;
}

}  // namespace

void CSTKDockingPaneCaptionButton::SetRect(const win::RECT& rc)
{
    if (m_pOwner && !STKRectEqual(rc, m_rcButton))
        m_rcButton = rc;
}

win::BOOL CSTKDockingPaneCaptionButton::PtInRect(win::POINT pt) const
{
    return pt.x >= m_rcButton.left && pt.x < m_rcButton.right && pt.y >= m_rcButton.top && pt.y < m_rcButton.bottom;
}

// The client stand-in.

void CSTKDockingPaneClientContainer::OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params)
{
    m_pDockingSite = site;
    CSTKDockingPaneBase::OnSizeParent(site, rect, params);
}

CSTKDockingPaneBase* CSTKDockingPaneClientContainer::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map,
                                                           win::DWORD flags)
{
    CSTKDockingPaneBase* copy = CSTKDockingPaneBase::Clone(layout, map, flags);
    if (copy) {
        copy->m_szDocking = m_szDocking;
        copy->m_rcWindow = m_rcWindow;
    }
    return copy;
}

// The tab group.

CSTKDockingPaneTabbedContainer::CSTKDockingPaneTabbedContainer(CSTKDockingPaneLayout* layout)
    : CSTKDockingPaneBaseContainer(stkDockingPaneTypeTabbedContainer, layout)
{
    for (win::UINT id : {STK_IDS_DOCKINGPANE_CLOSE, STK_IDS_DOCKINGPANE_AUTOHIDE, STK_IDS_DOCKINGPANE_MAXIMIZE,
                         STK_IDS_DOCKINGPANE_MENU})
        m_captionButtons.push_back(new CSTKDockingPaneCaptionButton(id, this));
}

CSTKDockingPaneTabbedContainer::~CSTKDockingPaneTabbedContainer()
{
    if (m_hWnd)
        DestroyWindow();
}

void CSTKDockingPaneTabbedContainer::Init(CSTKDockingPane* pane, win::CWnd* site)
{
    m_pDockingSite = site;
    if (!pane)
        return;
    m_szDocking = pane->m_szDocking;
    AddPane(pane, win::TRUE);
}

void CSTKDockingPaneTabbedContainer::AddPane(CSTKDockingPane* pane, win::BOOL select)
{
    if (!pane || IndexOf(pane) >= 0)
        return;
    CreateContainer();
    m_children.push_back(pane);
    pane->SetParentContainer(this);
    pane->SetDockingSite(m_pDockingSite);
    if (select || !m_pSelectedPane)
        SelectPane(pane);
    else if (pane->GetHwnd())
        win::ShowWindow(pane->GetHwnd(), win::SW_HIDE);
    InvalidatePane(win::TRUE);
}

void CSTKDockingPaneTabbedContainer::SelectPane(CSTKDockingPane* pane, win::BOOL setFocus)
{
    if (pane && IndexOf(pane) < 0)
        return;
    m_pSelectedPane = pane;
    for (CSTKDockingPaneBase* child : m_children) {
        auto* other = static_cast<CSTKDockingPane*>(child);
        if (other != pane && other->GetHwnd() && win::IsWindow(other->GetHwnd()))
            win::ShowWindow(other->GetHwnd(), win::SW_HIDE);
    }
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (pane && m_hWnd && manager && manager->m_bLayoutCreated && pane->GetHwnd())
        win::ShowWindow(pane->GetHwnd(), win::SW_SHOW);
    if (pane && setFocus)
        pane->SetFocus();
    InvalidatePane(win::TRUE);
}

win::BOOL CSTKDockingPaneTabbedContainer::IsTitleVisible() const
{
    CSTKDockingPanePaintManager* painter = GetPaintManager();
    if (painter && !painter->m_bShowCaption)
        return win::FALSE;
    return m_pSelectedPane && !(m_pSelectedPane->GetOptions() & stkPaneNoCaption);
}

win::BOOL CSTKDockingPaneTabbedContainer::IsTabsVisible() const
{
    if (IsAutoHidden())
        return win::FALSE;
    CSTKDockingPanePaintManager* painter = GetPaintManager();
    return m_children.size() >= 2 || (painter && painter->m_bDrawSingleTab && !m_children.empty());
}

win::BOOL CSTKDockingPaneTabbedContainer::IsCaptionButtonVisible(CSTKDockingPaneCaptionButton* button) const
{
    if (!m_pSelectedPane)
        return win::FALSE;
    switch (button->GetID()) {
    case STK_IDS_DOCKINGPANE_CLOSE:
        return !(m_pSelectedPane->GetOptions() & stkPaneNoCloseable);
    case STK_IDS_DOCKINGPANE_MENU:
        return (m_pSelectedPane->GetOptions() & stkPaneHasMenuButton) != 0;
    default:
        // Auto-hide and maximize come with the auto-hide and tab-group
        // pieces.
        return win::FALSE;
    }
}

CSTKDockingPaneCaptionButton* CSTKDockingPaneTabbedContainer::HitTestCaptionButton(win::POINT pt) const
{
    for (CSTKDockingPaneCaptionButton* button : m_captionButtons)
        if (button->IsVisible() && button->PtInRect(pt))
            return button;
    return nullptr;
}

void CSTKDockingPaneTabbedContainer::OnCaptionButtonClick(CSTKDockingPaneCaptionButton* button)
{
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager || !button)
        return;
    CSTKDockingPaneLayout* layout = m_pLayout;
    if (button->GetID() == STK_IDS_DOCKINGPANE_CLOSE) {
        CSTKDockingPaneList panes;
        if (manager->m_bCloseGroupOnButtonClick)
            panes = m_children;
        else if (m_pSelectedPane)
            panes.push_back(m_pSelectedPane);
        for (CSTKDockingPaneBase* node : panes) {
            auto* pane = static_cast<CSTKDockingPane*>(node);
            // A node the site destroyed while it answered is gone.
            if (!layout || manager->GetCurrentLayout() != layout || !layout->HasNode(pane))
                return;
            if (pane->GetOptions() & stkPaneNoCloseable)
                continue;
            pane->InternalAddRef();
            if (!manager->NotifyAction(stkPaneActionClosing, pane)) {
                manager->ClosePane(pane);
                if (manager->GetCurrentLayout() == layout && layout->HasNode(pane))
                    manager->NotifyAction(stkPaneActionClosed, pane);
            }
            pane->InternalRelease();
        }
        return;
    }
    if (button->GetID() == STK_IDS_DOCKINGPANE_MENU && m_pSelectedPane) {
        STK_DOCKINGPANE_MENU menu;
        menu.pane = m_pSelectedPane;
        menu.rcExclude = button->GetRect();
        if (m_hWnd)
            win::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<win::POINT*>(&menu.rcExclude), 2);
        menu.x = menu.rcExclude.left;
        menu.y = menu.rcExclude.bottom;
        manager->NotifyOwner(STK_DPN_CONTEXTMENU, reinterpret_cast<win::LPARAM>(&menu));
    }
}

void CSTKDockingPaneTabbedContainer::GetMinMaxInfo(win::MINMAXINFO* info) const
{
    CSTKDockingPaneBase::GetMinMaxInfo(info);
    for (CSTKDockingPaneBase* child : m_children) {
        win::MINMAXINFO pane{};
        child->GetMinMaxInfo(&pane);
        info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, pane.ptMinTrackSize.x);
        info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, pane.ptMinTrackSize.y);
        info->ptMaxTrackSize.x = std::min(info->ptMaxTrackSize.x, pane.ptMaxTrackSize.x);
        info->ptMaxTrackSize.y = std::min(info->ptMaxTrackSize.y, pane.ptMaxTrackSize.y);
    }
    // The caption comes on top of what the panes need.
    if (CSTKDockingPanePaintManager* painter = GetPaintManager()) {
        win::RECT rc{0, 0, 1000, 1000};
        painter->AdjustCaptionRect(this, rc);
        const int dx = 1000 - (rc.right - rc.left);
        const int dy = 1000 - (rc.bottom - rc.top);
        info->ptMinTrackSize.x += dx;
        info->ptMinTrackSize.y += dy;
        info->ptMaxTrackSize.x = std::min<win::LONG>(32000, info->ptMaxTrackSize.x + dx);
        info->ptMaxTrackSize.y = std::min<win::LONG>(32000, info->ptMaxTrackSize.y + dy);
    }
}

void CSTKDockingPaneTabbedContainer::OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params)
{
    m_pDockingSite = site;
    m_rcWindow = rect;
    CreateContainer();
    if (!m_hWnd)
        return;
    win::RECT current{};
    win::CWnd::GetWindowRect(&current);
    if (win::GetParent(m_hWnd))
        win::MapWindowPoints(nullptr, win::GetParent(m_hWnd), reinterpret_cast<win::POINT*>(&current), 2);
    if (!STKRectEqual(current, rect)) {
        win::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, win::TRUE);
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
    }
    if (!win::IsWindowVisible(m_hWnd))
        win::ShowWindow(m_hWnd, win::SW_SHOWNOACTIVATE);
    CSTKDockingPane* selected = m_pSelectedPane;
    if (!selected)
        return;
    win::RECT client{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    if (CSTKDockingPanePaintManager* painter = GetPaintManager())
        painter->AdjustClientRect(this, client, win::TRUE);
    STKOffsetRect(&client, rect.left, rect.top);
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!selected->IsValid() && manager) {
        // First show: the site attaches the pane's window (it may change
        // the whole layout while it answers).
        CSTKDockingPaneLayout* layout = m_pLayout;
        selected->ShowWindow(win::TRUE);
        if (manager->GetCurrentLayout() != layout || !layout->HasNode(this) || m_pSelectedPane != selected)
            return;
    } else if (selected->GetHwnd() && !win::IsWindowVisible(selected->GetHwnd())) {
        win::ShowWindow(selected->GetHwnd(), win::SW_SHOW);
    }
    selected->OnSizeParent(site, client, params);
}

void CSTKDockingPaneTabbedContainer::SetParentContainer(CSTKDockingPaneBase* parent)
{
    m_pParentContainer = parent;
    if (!parent) {
        if (m_hWnd)
            win::ShowWindow(m_hWnd, win::SW_HIDE);
        return;
    }
    m_pDockingSite = parent->GetDockingSite();
}

void CSTKDockingPaneTabbedContainer::OnParentContainerChanged(CSTKDockingPaneBase* container)
{
    m_pDockingSite = container ? container->GetDockingSite() : nullptr;
    if (containersInFloatingFrame(this)) {
        // The floating frame's window is the floating-frame piece's; until
        // then a floated group shows nothing.
        if (m_hWnd)
            win::ShowWindow(m_hWnd, win::SW_HIDE);
        return;
    }
    CreateContainer();
}

win::BOOL CSTKDockingPaneTabbedContainer::IsAutoHidden() const
{
    return m_pParentContainer && m_pParentContainer->GetType() == stkDockingPaneTypeAutoHidePanel;
}

CSTKDockingPaneBase* CSTKDockingPaneTabbedContainer::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map,
                                                           win::DWORD flags)
{
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    auto* copy = manager ? static_cast<CSTKDockingPaneTabbedContainer*>(
                               manager->OnCreatePane(stkDockingPaneTypeTabbedContainer, layout))
                         : nullptr;
    if (!copy)
        return nullptr;
    if (map)
        map->emplace_back(this, copy);
    copy->m_szDocking = m_szDocking;
    copy->m_rcWindow = m_rcWindow;
    copy->m_pDockingSite = manager->GetSite();
    CSTKDockingPane* selected = nullptr;
    for (CSTKDockingPaneBase* child : m_children) {
        auto* pane = static_cast<CSTKDockingPane*>(child->Clone(layout, map, flags));
        if (!pane)
            continue;
        copy->AddPane(pane, win::FALSE);
        if (child == m_pSelectedPane)
            selected = pane;
    }
    if (selected)
        copy->SelectPane(selected);
    return copy;
}

void CSTKDockingPaneTabbedContainer::RemovePane(CSTKDockingPaneBase* node)
{
    const int at = IndexOf(node);
    if (at < 0)
        return;
    m_children.erase(m_children.begin() + at);
    if (m_pSelectedPane == node) {
        m_pSelectedPane = nullptr;
        if (!m_children.empty())
            SelectPane(static_cast<CSTKDockingPane*>(m_children[std::min<size_t>(static_cast<size_t>(at), m_children.size() - 1)]));
    }
    node->SetParentContainer(nullptr);
    // An emptied group is hidden; the splitter around it relays itself.
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    InvalidatePane(win::TRUE);
}

void CSTKDockingPaneTabbedContainer::DeletePane()
{
    if (m_hWnd)
        DestroyWindow();
    InternalRelease();
}

win::LRESULT CSTKDockingPaneTabbedContainer::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    InternalAddRef();
    const win::LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    InternalRelease();
    return result;
}

void CSTKDockingPaneTabbedContainer::CreateContainer()
{
    if (m_hWnd || containersInFloatingFrame(this))
        return;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (!manager || manager->GetCurrentLayout() != m_pLayout || !m_pDockingSite || !m_pDockingSite->m_hWnd)
        return;
    if (!CreateEx(0, "STKDockingPaneTabbedContainer", "",
                  win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN | win::WS_CLIPSIBLINGS, 0, 0, 0, 0,
                  m_pDockingSite->m_hWnd, nullptr))
        return;
    for (CSTKDockingPaneBase* child : m_children) {
        auto* pane = static_cast<CSTKDockingPane*>(child);
        if (pane->GetHwnd() && win::IsWindow(pane->GetHwnd()))
            win::SetParent(pane->GetHwnd(), m_hWnd);
    }
}

void CSTKDockingPaneTabbedContainer::InvalidatePane(win::BOOL reposition)
{
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
    if (reposition)
        if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
            manager->RecalcFrameLayout(this, win::TRUE);
}

void CSTKDockingPaneTabbedContainer::OnFocusChanged()
{
    const win::HWND focus = win::GetFocus();
    const win::BOOL active = m_hWnd && focus && (focus == m_hWnd || win::IsChild(m_hWnd, focus));
    if (active == m_bActive)
        return;
    m_bActive = active;
    RedrawPane();
}

void CSTKDockingPaneTabbedContainer::RedrawPane()
{
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

win::BOOL CSTKDockingPaneTabbedContainer::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                                   win::LRESULT* result)
{
    switch (message) {
    case win::WM_PAINT: {
        win::CPaintDC dc(this);
        win::RECT rc{};
        GetClientRect(&rc);
        if (CSTKDockingPanePaintManager* painter = GetPaintManager())
            painter->DrawPane(&dc, this, rc);
        *result = 0;
        return win::TRUE;
    }
    case STK_WM_PRINTCLIENT: {
        win::RECT rc{};
        GetClientRect(&rc);
        win::CDC* dc = win::CDC::FromHandle(reinterpret_cast<win::HDC>(wParam));
        if (dc)
            if (CSTKDockingPanePaintManager* painter = GetPaintManager())
                painter->DrawPane(dc, this, rc);
        *result = 1;
        return win::TRUE;
    }
    case win::WM_ERASEBKGND:
        *result = 1;
        return win::TRUE;
    case win::WM_LBUTTONDOWN: {
        m_pPressed = HitTestCaptionButton(containersPoint(lParam));
        if (m_pPressed) {
            m_pPressed->m_bPressed = win::TRUE;
            win::SetCapture(m_hWnd);
            win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
        }
        CSTKDockingPaneManager* manager = GetDockingPaneManager();
        if (manager && m_pSelectedPane) {
            m_pSelectedPane->SetFocus();
            manager->SetActivePane(win::TRUE, m_pSelectedPane);
            manager->UpdateFocus();
        }
        *result = 0;
        return win::TRUE;
    }
    case win::WM_LBUTTONUP: {
        CSTKDockingPaneCaptionButton* pressed = m_pPressed;
        m_pPressed = nullptr;
        if (win::GetCapture() == m_hWnd)
            win::ReleaseCapture();
        if (!pressed) {
            *result = 0;
            return win::TRUE;
        }
        pressed->m_bPressed = win::FALSE;
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
        if (pressed->PtInRect(containersPoint(lParam)))
            OnCaptionButtonClick(pressed);
        *result = 0;
        return win::TRUE;
    }
    case win::WM_RBUTTONUP:
        if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
            manager->NotifyOwner(STK_DPN_RCLICK, reinterpret_cast<win::LPARAM>(static_cast<CSTKDockingPaneBase*>(this)));
        *result = 0;
        return win::TRUE;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// The floating frame's node.

void CSTKDockingPaneMiniWnd::Init(CSTKDockingPaneBase* node, win::RECT screenRect)
{
    m_rcWindow = screenRect;
    if (!node)
        return;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    CSTKDockingPaneSplitterContainer* top = nullptr;
    if (node->GetType() == stkDockingPaneTypeSplitterContainer) {
        top = static_cast<CSTKDockingPaneSplitterContainer*>(node);
    } else if (manager) {
        top = static_cast<CSTKDockingPaneSplitterContainer*>(
            manager->OnCreatePane(stkDockingPaneTypeSplitterContainer, m_pLayout));
        top->m_pDockingSite = m_pDockingSite;
        top->m_pParentContainer = this;
        top->Init(node, win::TRUE, m_pDockingSite);
    }
    if (!top)
        return;
    m_pTopContainer = top;
    top->SetParentContainer(this);
    top->OnParentContainerChanged(this);
}

win::BOOL CSTKDockingPaneMiniWnd::ContainsPane(const CSTKDockingPaneBase* node) const
{
    return node == this || (m_pTopContainer && m_pTopContainer->ContainsPane(node));
}

void CSTKDockingPaneMiniWnd::FindPane(int type, CSTKDockingPaneList* list)
{
    CSTKDockingPaneBase::FindPane(type, list);
    if (m_pTopContainer)
        m_pTopContainer->FindPane(type, list);
}

win::BOOL CSTKDockingPaneMiniWnd::IsHidden() const
{
    return !m_pTopContainer || m_pTopContainer->IsHidden();
}

void CSTKDockingPaneMiniWnd::RemovePane(CSTKDockingPaneBase* node)
{
    if (node != m_pTopContainer)
        return;
    m_pTopContainer = nullptr;
    node->SetParentContainer(nullptr);
}

CSTKDockingPaneBase* CSTKDockingPaneMiniWnd::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map,
                                                   win::DWORD)
{
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    auto* copy = manager ? static_cast<CSTKDockingPaneMiniWnd*>(manager->OnCreatePane(stkDockingPaneTypeMiniWnd, layout))
                         : nullptr;
    if (!copy)
        return nullptr;
    if (map)
        map->emplace_back(this, copy);
    copy->m_rcWindow = m_rcWindow;
    copy->m_szDocking = m_szDocking;
    if (m_pTopContainer)
        if (auto* top = static_cast<CSTKDockingPaneSplitterContainer*>(m_pTopContainer->Clone(layout, map, 0))) {
            copy->m_pTopContainer = top;
            top->SetParentContainer(copy);
            top->OnParentContainerChanged(copy);
        }
    return copy;
}

// The auto-hide panel's node.

CSTKDockingPaneBase* CSTKDockingPaneAutoHidePanel::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map,
                                                         win::DWORD)
{
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    auto* copy = manager ? static_cast<CSTKDockingPaneAutoHidePanel*>(
                               manager->OnCreatePane(stkDockingPaneTypeAutoHidePanel, layout))
                         : nullptr;
    if (!copy)
        return nullptr;
    if (map)
        map->emplace_back(this, copy);
    copy->m_nSide = m_nSide;
    for (CSTKDockingPaneBase* child : m_children)
        if (CSTKDockingPaneBase* clone = child->Clone(layout, map, 0)) {
            copy->m_children.push_back(clone);
            clone->SetParentContainer(copy);
        }
    return copy;
}

void CSTKDockingPaneAutoHidePanel::RemovePane(CSTKDockingPaneBase* node)
{
    const int at = IndexOf(node);
    if (at < 0)
        return;
    m_children.erase(m_children.begin() + at);
    node->SetParentContainer(nullptr);
}

}  // namespace VNT
