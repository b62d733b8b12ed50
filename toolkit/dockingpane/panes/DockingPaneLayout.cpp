/*
 * Keeps one arrangement of docked, floating and auto-hidden nodes as a flat owning list plus links
 * between the nodes, and builds, copies, prunes, sizes and tears it down. The list decides
 * lifetime, while parent links, child links and holder records merely point into it, so a node has
 * to be cut loose from them before it is deleted. Normalize takes out single nodes and repeats
 * until a pass finds nothing to drop. OnSizeParent shares out the site's area from the outside in:
 * auto-hide panels, margin strips, then the client and the docked tree.
 */
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"

#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneAutoHidePanel.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"

#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace VNT {

// Without a manager the layout stays empty and IsValid answers FALSE. The client is made before
// the top container because Init takes it as an argument.
CSTKDockingPaneLayout::CSTKDockingPaneLayout(CSTKDockingPaneManager* manager) : m_pManager(manager) {
    if (!manager)
        return;
    m_pClient = manager->OnCreatePane(stkDockingPaneTypeClientContainer, this);
    m_pTopContainer = static_cast<CSTKDockingPaneSplitterContainer*>(
        manager->OnCreatePane(stkDockingPaneTypeSplitterContainer, this));
    if (m_pTopContainer)
        m_pTopContainer->Init(m_pClient, win::TRUE, manager->GetSite());
}

CSTKDockingPaneLayout::~CSTKDockingPaneLayout() { Free(); }

void CSTKDockingPaneLayout::Free() {
    m_pTopContainer = nullptr;
    m_pClient = nullptr;
    // Every link between the nodes goes first: a node deleted below must
    // not reach one deleted before it, and a pane someone still holds
    // (a notification in progress) is left closed.
    for (CSTKDockingPaneBase* node : m_lstStack) {
        node->ForgetParent();
        if (auto* container = dynamic_cast<CSTKDockingPaneBaseContainer*>(node))
            container->m_children.clear();
        if (node->GetType() == stkDockingPaneTypeMiniWnd)
            static_cast<CSTKDockingPaneMiniWnd*>(node)->m_pTopContainer = nullptr;
        if (node->GetType() == stkDockingPaneTypeTabbedContainer)
            static_cast<CSTKDockingPaneTabbedContainer*>(node)->m_pSelectedPane = nullptr;
    }
    // The list is read afresh on each turn, so it may shrink while a node is being deleted. Taking
    // the node off the list and clearing its layout pointer first means DeletePane cannot come
    // back here through that node.
    while (!m_lstStack.empty()) {
        CSTKDockingPaneBase* node = m_lstStack.back();
        m_lstStack.pop_back();
        node->m_pLayout = nullptr;
        node->DeletePane();
    }
    m_lstPanes.clear();
    // The panels are nodes of the list and went with it above, so the slots are just cleared, not
    // released a second time.
    for (CSTKDockingPaneAutoHidePanel*& panel : m_wndPanels)
        panel = nullptr;
    DestroyMargins();
}

void CSTKDockingPaneLayout::DestroyMargins() {
    for (CSTKDockingPaneSplitterWnd*& margin : m_wndMargins) {
        if (!margin)
            continue;
        if (margin->m_hWnd)
            margin->DestroyWindow();
        // The window goes before the reference, since the release may end the object that wraps
        // it. The loop variable refers to the array slot, so setting it to null makes a second
        // call harmless.
        margin->InternalRelease();
        margin = nullptr;
    }
}

win::BOOL CSTKDockingPaneLayout::IsValid() const {
    return m_pTopContainer && m_pClient && m_pClient->GetType() == stkDockingPaneTypeClientContainer && m_pManager;
}

// The result points into m_lstPanes, so it must not be kept across anything that adds or removes
// records.
STK_DOCKINGPANE_INFO* CSTKDockingPaneLayout::FindPaneInfo(const CSTKDockingPane* pane) {
    for (STK_DOCKINGPANE_INFO& info : m_lstPanes)
        if (info.pane == pane)
            return &info;
    return nullptr;
}

// Takes the node off the list and nothing else: links from other nodes and the deletion itself
// stay with the caller, as in Normalize. A node that is not listed changes nothing.
void CSTKDockingPaneLayout::RemoveNode(CSTKDockingPaneBase* node) {
    m_lstStack.erase(std::remove(m_lstStack.begin(), m_lstStack.end(), node), m_lstStack.end());
}

// Compares addresses without reading the node, so callers can test a pointer before they follow
// it. Null gives FALSE.
win::BOOL CSTKDockingPaneLayout::HasNode(const CSTKDockingPaneBase* node) const {
    return node && std::find(m_lstStack.begin(), m_lstStack.end(), node) != m_lstStack.end();
}

int CSTKDockingPaneLayout::GetPaneDirection(const CSTKDockingPaneBase* node) const {
    for (const CSTKDockingPaneBase* n = node; n; n = n->GetContainer()) {
        if (n->GetType() == stkDockingPaneTypeMiniWnd)
            return stkDockFloating;
        const CSTKDockingPaneBase* parent = n->GetContainer();
        if (!parent || n == m_pClient)
            return stkDockNone;
        if (parent->GetType() == stkDockingPaneTypeAutoHidePanel)
            return static_cast<const CSTKDockingPaneAutoHidePanel*>(parent)->GetSide();
        // The side is decided at the lowest splitter that holds both the node and the client. For
        // a group in a vertical splitter beside the client, the walk passes the vertical splitter
        // and stops at the horizontal one above, where the whole column counts as one child.
        if (parent->GetType() != stkDockingPaneTypeSplitterContainer || !parent->ContainsPane(m_pClient))
            continue;
        const auto* splitter = static_cast<const CSTKDockingPaneSplitterContainer*>(parent);
        // The client may lie deeper in the tree, so this finds the branch that holds it. With
        // children [A, client, B] of a horizontal splitter the index is 1: A at 0 is docked left,
        // B at 2 right.
        int clientIndex = -1;
        for (size_t i = 0; i < splitter->m_children.size(); ++i)
            if (splitter->m_children[i]->ContainsPane(m_pClient))
                clientIndex = static_cast<int>(i);
        const bool before = splitter->IndexOf(n) < clientIndex;
        if (splitter->IsHorizontal())
            return before ? stkDockLeft : stkDockRight;
        return before ? stkDockTop : stkDockBottom;
    }
    return stkDockNone;
}

void CSTKDockingPaneLayout::Copy(const CSTKDockingPaneLayout* source) {
    // The old content goes before source is read, so source must be a different layout. A null
    // source leaves this one empty.
    Free();
    if (!source)
        return;
    CSTKDockingPaneMap map;
    const CSTKDockingPaneList roots = source->m_lstStack;
    // Cloning starts at nodes without a container and records each original with its copy in the
    // map. A root that an earlier clone already entered is skipped, so it is not copied twice.
    for (CSTKDockingPaneBase* node : roots)
        if (!node->GetContainer() && !STKDockingMapLookup(&map, node))
            node->Clone(this, &map, 0);
    // The copy lists its nodes in the source's order, so that whatever
    // numbers nodes by that order (saving) sees the same arrangement.
    CSTKDockingPaneList ordered;
    for (CSTKDockingPaneBase* node : source->m_lstStack)
        if (CSTKDockingPaneBase* copy = STKDockingMapLookup(&map, node))
            ordered.push_back(copy);
    // Nodes made during cloning that match no source entry go at the end; leaving them out would
    // drop them from the owning list.
    for (CSTKDockingPaneBase* node : m_lstStack)
        if (std::find(ordered.begin(), ordered.end(), node) == ordered.end())
            ordered.push_back(node);
    m_lstStack = ordered;
    // Pointers of the source are translated through the map, never taken over, or the copy would
    // point into nodes the source owns.
    m_pClient = STKDockingMapLookup(&map, source->m_pClient);
    m_pTopContainer =
        static_cast<CSTKDockingPaneSplitterContainer*>(STKDockingMapLookup(&map, source->m_pTopContainer));
    for (int side = 0; side < 4; ++side)
        m_wndPanels[side] =
            static_cast<CSTKDockingPaneAutoHidePanel*>(STKDockingMapLookup(&map, source->m_wndPanels[side]));
    for (const STK_DOCKINGPANE_INFO& info : source->m_lstPanes) {
        STK_DOCKINGPANE_INFO copy;
        copy.pane = static_cast<CSTKDockingPane*>(STKDockingMapLookup(&map, info.pane));
        copy.floatingHolder =
            static_cast<CSTKDockingPaneTabbedContainer*>(STKDockingMapLookup(&map, info.floatingHolder));
        copy.dockingHolder =
            static_cast<CSTKDockingPaneTabbedContainer*>(STKDockingMapLookup(&map, info.dockingHolder));
        copy.lastHolder = static_cast<CSTKDockingPaneTabbedContainer*>(STKDockingMapLookup(&map, info.lastHolder));
        if (copy.pane)
            m_lstPanes.push_back(copy);
    }
}

void CSTKDockingPaneLayout::Normalize() {
    // Dropping a node can leave its parent with no children, so passes repeat until one removes
    // nothing. The list of groups in use is rebuilt each time.
    for (bool removed = true; removed;) {
        removed = false;
        CSTKDockingPaneList inUse;
        for (const STK_DOCKINGPANE_INFO& info : m_lstPanes) {
            inUse.push_back(info.dockingHolder);
            inUse.push_back(info.floatingHolder);
            if (info.pane)
                inUse.push_back(info.pane->GetContainer());
        }
        // The pass walks a snapshot because RemoveNode changes m_lstStack. The HasNode test skips
        // entries that have left the list since.
        const CSTKDockingPaneList nodes = m_lstStack;
        for (CSTKDockingPaneBase* node : nodes) {
            if (!HasNode(node))
                continue;
            const bool used = std::find(inUse.begin(), inUse.end(), node) != inUse.end();
            CSTKDockingPaneBase* parent = node->GetContainer();
            bool drop = false;
            switch (node->GetType()) {
            case stkDockingPaneTypeTabbedContainer:
                // An empty group stays while a record names it as docking or floating holder,
                // which keeps the place its pane can return to.
                drop = !used;
                if (drop && parent)
                    parent->RemovePane(node);
                break;
            case stkDockingPaneTypeSplitterContainer: {
                auto* splitter = static_cast<CSTKDockingPaneSplitterContainer*>(node);
                // The top container stays even when empty, because IsValid requires it.
                if (node == m_pTopContainer)
                    break;
                if (splitter->m_children.empty()) {
                    drop = true;
                    if (parent)
                        parent->RemovePane(node);
                } else if (splitter->m_children.size() == 1 && parent &&
                           parent->GetType() == stkDockingPaneTypeSplitterContainer &&
                           static_cast<CSTKDockingPaneSplitterContainer*>(parent)->m_children.size() == 1) {
                    // A splitter that is the sole child of a splitter and has one child itself
                    // adds nothing, so its child moves up into its place. Its own child list is
                    // emptied first so that deleting it does not reach the child.
                    CSTKDockingPaneBase* child = splitter->m_children.front();
                    splitter->m_children.clear();
                    splitter->UpdateSplitters();
                    static_cast<CSTKDockingPaneSplitterContainer*>(parent)->ReplacePane(node, child);
                    child->OnParentContainerChanged(parent);
                    drop = true;
                }
                break;
            }
            case stkDockingPaneTypeMiniWnd:
                drop = static_cast<CSTKDockingPaneMiniWnd*>(node)->GetTopContainer() == nullptr;
                break;
            default: break;
            }
            if (!drop)
                continue;
            removed = true;
            RemoveNode(node);
            node->ForgetParent();
            node->m_pLayout = nullptr;
            node->DeletePane();
        }
    }
}

void CSTKDockingPaneLayout::OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) {
    // The auto-hide panels take their strips first. A panel may collapse
    // its sliding window and the site, told so, may replace this layout:
    // the layout stays alive until the pass is over, and a replaced one
    // lays out nothing more.
    if (m_pManager && m_pManager->GetCurrentLayout() == this) {
        InternalAddRef();
        for (CSTKDockingPaneAutoHidePanel* panel : m_wndPanels) {
            // The rectangle goes by address, so each panel can cut its strip from it and the next
            // one starts from what is left.
            if (panel)
                panel->OnLayout(site, &rect, params);
            if (m_pManager->GetCurrentLayout() != this) {
                InternalRelease();
                return;
            }
        }
        InternalRelease();
    }
    const int m = m_pManager ? m_pManager->m_nMarginSize : 0;
    if (m <= 0) {
        DestroyMargins();
    } else if (m_pManager->GetCurrentLayout() == this) {
        const int width = rect.right - rect.left;
        // The left and right strips take the full height and the other two fit between them, so
        // corners are not covered twice. For a 200 by 100 area at 0,0 with m = 4, left is 0..4,
        // right 196..200, and top and bottom run from 196 back to 4 across.
        const win::RECT strips[4] = {
            {rect.left, rect.top, rect.left + m, rect.bottom},
            {rect.right - m, rect.top, rect.right, rect.bottom},
            {rect.left + m, rect.top, rect.left + width - m, rect.top + m},
            {rect.left + m, rect.bottom - m, rect.left + width - m, rect.bottom},
        };
        for (int side = 0; side < 4; ++side) {
            CSTKDockingPaneSplitterWnd*& margin = m_wndMargins[side];
            if (!margin) {
                margin = new CSTKDockingPaneSplitterWnd;
                // Strips are made on first need. After a failure the slot stays null and the next
                // pass tries again.
                if (!margin->Create(m_pManager, side >= 2)) {
                    margin->InternalRelease();
                    margin = nullptr;
                    continue;
                }
            }
            const win::RECT& rc = strips[side];
            win::SetWindowPos(margin->m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                              win::SWP_NOZORDER | win::SWP_NOACTIVATE);
            win::InvalidateRect(margin->m_hWnd, nullptr, win::FALSE);
        }
    }
    // This also applies to a layout that is not the live one, which moves no strips but still
    // leaves room for them.
    if (m > 0) {
        rect.left += m;
        rect.top += m;
        rect.right -= m;
        rect.bottom -= m;
    }
    if (m_pClient)
        m_pClient->OnSizeParent(site, rect, params);
    if (m_pTopContainer)
        m_pTopContainer->OnSizeParent(site, rect, params);
}

}  // namespace VNT
