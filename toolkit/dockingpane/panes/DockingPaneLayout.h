// One complete docking arrangement: it owns every node (panes included),
// keeps the holder records of its panes and knows the top of the docked
// tree, the client stand-in and the four auto-hide panels. The manager has
// one live layout; further layouts copy, keep and restore arrangements.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/dockingpane/panes/DockingPaneBase.h"

#include <vector>

namespace VNT {

class CSTKDockingPane;
class CSTKDockingPaneAutoHidePanel;
class CSTKPropExchange;
class CSTKDockingPaneSplitterContainer;
class CSTKDockingPaneSplitterWnd;
class CSTKDockingPaneTabbedContainer;

// Where a pane sat last: its tab group while docked, while floating, and
// the latest of the two.
struct STK_DOCKINGPANE_INFO {
    CSTKDockingPane* pane = nullptr;
    CSTKDockingPaneTabbedContainer* floatingHolder = nullptr;
    CSTKDockingPaneTabbedContainer* dockingHolder = nullptr;
    CSTKDockingPaneTabbedContainer* lastHolder = nullptr;
};

class CSTKDockingPaneLayout : public win::CCmdTarget {
public:
    explicit CSTKDockingPaneLayout(CSTKDockingPaneManager* manager);
    ~CSTKDockingPaneLayout() override;

    // Deletes every node and forgets every record.
    void Free();
    // A top container, a client stand-in of type 4 and a manager.
    win::BOOL IsValid() const;
    STK_DOCKINGPANE_INFO* FindPaneInfo(const CSTKDockingPane* pane);
    // 0 to 3 docked at that side, 4 floating, -1 the client or outside.
    int GetPaneDirection(const CSTKDockingPaneBase* node) const;
    // This layout becomes a copy of source (panes without windows).
    void Copy(const CSTKDockingPaneLayout* source);
    // Removes the nodes that serve nothing.
    void Normalize();
    // Lays the arrangement out in rect of the site.
    void OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params);
    // Moves a pane or tab group into the auto-hide panel of its side (made
    // on first use), joining a group there that came from the same docking
    // holder (DockingPaneAutoHidePanel.cpp).
    void HidePane(CSTKDockingPaneBase* node);
    // Saving and loading (DockingPaneLayoutPersist.h): DoPropExchange loads
    // when the section loads, else saves and answers TRUE. A failed load
    // leaves this layout partly built: load into a spare layout.
    win::BOOL DoPropExchange(CSTKPropExchange* section);
    win::BOOL Load(CSTKPropExchange* section);
    void Save(CSTKPropExchange* section);
    void Serialize(win::CArchive& ar) override;

    // Node bookkeeping (the nodes' constructors and the layout's users).
    void AddNode(CSTKDockingPaneBase* node) { m_lstStack.push_back(node); }
    void RemoveNode(CSTKDockingPaneBase* node);
    win::BOOL HasNode(const CSTKDockingPaneBase* node) const;
    void DestroyMargins();

    CSTKDockingPaneManager* GetManager() const { return m_pManager; }
    CSTKDockingPaneSplitterContainer* GetTopContainer() const { return m_pTopContainer; }
    CSTKDockingPaneBase* GetClientPane() const { return m_pClient; }
    const CSTKDockingPaneList& GetPaneStack() const { return m_lstStack; }
    std::vector<STK_DOCKINGPANE_INFO>& GetPaneList() { return m_lstPanes; }
    const std::vector<STK_DOCKINGPANE_INFO>& GetPaneList() const { return m_lstPanes; }

    CSTKDockingPaneSplitterContainer* m_pTopContainer = nullptr;
    CSTKDockingPaneBase* m_pClient = nullptr;
    std::vector<STK_DOCKINGPANE_INFO> m_lstPanes;
    CSTKDockingPaneList m_lstStack;
    // Indexed by side 0 to 3; NULL until first used.
    CSTKDockingPaneAutoHidePanel* m_wndPanels[4] = {};
    // The strips around the docking area (left, right, top, bottom) while
    // the manager's margin is above 0.
    CSTKDockingPaneSplitterWnd* m_wndMargins[4] = {};
    CSTKDockingPaneManager* m_pManager;
};

}  // namespace VNT
