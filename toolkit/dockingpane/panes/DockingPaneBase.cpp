/*
 * Supplies the default behaviour of docking nodes: joining a layout, finding the manager through
 * it, and answering size, visibility and search questions. The base versions treat a node as a
 * leaf, while the container versions put the same question to their children, so one call on a
 * root covers its subtree. Invalidation and window creation run the other way, up through
 * m_pParentContainer until an override does the work or the parents end. The manager is reached
 * through m_pLayout, so a node without a layout gets null from these getters.
 */
#include "toolkit/dockingpane/panes/DockingPaneBase.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Painting.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"

#include <algorithm>

namespace VNT {

// A linear scan by pointer: the first entry for a node wins if it was recorded twice.
CSTKDockingPaneBase* STKDockingMapLookup(const CSTKDockingPaneMap* map, const CSTKDockingPaneBase* node) {
    if (!map || !node)
        return nullptr;
    for (const auto& entry : *map)
        if (entry.first == node)
            return entry.second;
    return nullptr;
}

// AddNode receives the node before any derived constructor has run, so virtual calls made on it at
// that moment reach the base versions.
CSTKDockingPaneBase::CSTKDockingPaneBase(int type, CSTKDockingPaneLayout* layout) : m_pLayout(layout), m_nType(type) {
    if (m_pLayout) {
        m_pLayout->AddNode(this);
        if (CSTKDockingPaneManager* manager = m_pLayout->GetManager())
            m_pDockingSite = manager->GetSite();
    }
}

CSTKDockingPaneBase::~CSTKDockingPaneBase() {
    for (CSTKDockingPaneCaptionButton* button : m_captionButtons)
        delete button;
    m_captionButtons.clear();
}

CSTKDockingPaneManager* CSTKDockingPaneBase::GetDockingPaneManager() const {
    return m_pLayout ? m_pLayout->GetManager() : nullptr;
}

CSTKDockingPanePaintManager* CSTKDockingPaneBase::GetPaintManager() const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    return manager ? manager->GetPaintManager() : nullptr;
}

win::RECT CSTKDockingPaneBase::GetWindowRect() const {
    win::RECT rc = m_rcWindow;
    win::CWnd* site = GetDockingSite();
    // The RECT is passed as two adjacent POINTs, hence the count of 2, and a null target means the
    // screen.
    if (site && site->m_hWnd)
        win::MapWindowPoints(site->m_hWnd, nullptr, reinterpret_cast<win::POINT*>(&rc), 2);
    return rc;
}

void CSTKDockingPaneBase::RedrawPane() {
    if (win::HWND hwnd = GetPaneHwnd())
        win::InvalidateRect(hwnd, nullptr, win::FALSE);
}

win::BOOL CSTKDockingPaneBase::ContainsPane(const CSTKDockingPaneBase* node) const { return node == this; }

void CSTKDockingPaneBase::FindPane(int type, CSTKDockingPaneList* list) {
    if (m_nType == type)
        list->push_back(this);
}

void CSTKDockingPaneBase::GetMinMaxInfo(win::MINMAXINFO* info) const {
    *info = win::MINMAXINFO{};
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    // The configured minimum counts only while the client is shown; a hidden client may shrink to
    // zero.
    if (m_nType == stkDockingPaneTypeClientContainer && manager && !manager->m_bHideClient)
        info->ptMinTrackSize = manager->m_ptMinClientSize;
    info->ptMaxTrackSize = win::POINT{32000, 32000};
}

win::BOOL CSTKDockingPaneBase::IsHidden() const {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    return m_nType == stkDockingPaneTypeClientContainer && manager && manager->m_bHideClient;
}

void CSTKDockingPaneBase::OnSizeParent(win::CWnd*, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) {
    m_rcWindow = rect;
    if (params)
        params->rect = rect;
}

void CSTKDockingPaneBase::InvalidatePane(win::BOOL reposition) {
    if (m_pParentContainer)
        m_pParentContainer->InvalidatePane(reposition);
}

CSTKDockingPaneBase* CSTKDockingPaneBase::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD) {
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    // The copy is bare: overrides carry over sizes and children themselves. A map entry is added
    // only when the manager really made a node.
    CSTKDockingPaneBase* node = manager ? manager->OnCreatePane(m_nType, layout) : nullptr;
    if (map && node)
        map->emplace_back(this, node);
    return node;
}

void CSTKDockingPaneBase::CreateContainer() {
    if (m_pParentContainer)
        m_pParentContainer->CreateContainer();
}

win::BOOL CSTKDockingPaneBaseContainer::ContainsPane(const CSTKDockingPaneBase* node) const {
    if (node == this)
        return win::TRUE;
    for (CSTKDockingPaneBase* child : m_children)
        if (child->ContainsPane(node))
            return win::TRUE;
    return win::FALSE;
}

// An empty container counts as hidden, since the loop finds no visible child.
win::BOOL CSTKDockingPaneBaseContainer::IsHidden() const {
    for (CSTKDockingPaneBase* child : m_children)
        if (!child->IsHidden())
            return win::FALSE;
    return win::TRUE;
}

void CSTKDockingPaneBaseContainer::FindPane(int type, CSTKDockingPaneList* list) {
    if (m_nType == type) {
        // A hidden container of the wanted type ends the search of its whole subtree. One of
        // another type is still searched, hidden or not.
        if (IsHidden())
            return;
        list->push_back(this);
    }
    // A copy: nothing below may change the list, but a caller's action on
    // a found node must not invalidate this walk.
    const CSTKDockingPaneList children = m_children;
    for (CSTKDockingPaneBase* child : children)
        child->FindPane(type, list);
}

int CSTKDockingPaneBaseContainer::IndexOf(const CSTKDockingPaneBase* node) const {
    const auto it = std::find(m_children.begin(), m_children.end(), node);
    return it == m_children.end() ? -1 : static_cast<int>(it - m_children.begin());
}

}  // namespace VNT
