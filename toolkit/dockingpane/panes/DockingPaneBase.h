// The nodes of a docking arrangement. Every node (pane, tab group, splitter
// container, floating frame, client stand-in, auto-hide panel) derives from
// CSTKDockingPaneBase and belongs to exactly one layout, which owns it: the
// node's constructor appends it to the layout's node list and the layout
// deletes it (DeletePane) when freed or normalised. Containers list their
// children in display order but do not own them.
//
// Rectangles are in the client coordinates of the node's docking site (the
// window it is laid out in: the manager's site for docked nodes).
#pragma once

#include "platform/window/WinTypes.h"
#include "platform/window/Windows.h"

#include <vector>

namespace win {
class CWnd;
struct AFX_SIZEPARENTPARAMS;
}  // namespace win

namespace VNT {

class CSTKDockingPaneCaptionButton;
class CSTKDockingPaneLayout;
class CSTKDockingPaneManager;
class CSTKDockingPanePaintManager;
class CSTKDockingPaneBase;

// Node types, fixed at construction.
enum STKDockingPaneType {
    stkDockingPaneTypePane = 0,
    stkDockingPaneTypeTabbedContainer = 1,
    stkDockingPaneTypeSplitterContainer = 2,
    stkDockingPaneTypeMiniWnd = 3,
    stkDockingPaneTypeClientContainer = 4,
    stkDockingPaneTypeAutoHidePanel = 5,
};

// Directions: 0 left, 1 right, 2 top, 3 bottom; sides also 4 (floating)
// and -1 (none: the client or a node outside the tree).
enum STKDockingDirection {
    stkDockLeft = 0,
    stkDockRight = 1,
    stkDockTop = 2,
    stkDockBottom = 3,
    stkDockFloating = 4,
    stkDockNone = -1,
};

using CSTKDockingPaneList = std::vector<CSTKDockingPaneBase*>;
// Old node → new node, filled while a tree is cloned into another layout.
using CSTKDockingPaneMap = std::vector<std::pair<CSTKDockingPaneBase*, CSTKDockingPaneBase*>>;

// Looks a node up in a clone map (NULL when missing).
CSTKDockingPaneBase* STKDockingMapLookup(const CSTKDockingPaneMap* map, const CSTKDockingPaneBase* node);

class CSTKDockingPaneBase {
public:
    CSTKDockingPaneBase(int type, CSTKDockingPaneLayout* layout);
    virtual ~CSTKDockingPaneBase();
    CSTKDockingPaneBase(const CSTKDockingPaneBase&) = delete;
    CSTKDockingPaneBase& operator=(const CSTKDockingPaneBase&) = delete;

    int GetType() const { return m_nType; }
    CSTKDockingPaneBase* GetContainer() const { return m_pParentContainer; }
    CSTKDockingPaneLayout* GetLayout() const { return m_pLayout; }
    CSTKDockingPaneManager* GetDockingPaneManager() const;
    CSTKDockingPanePaintManager* GetPaintManager() const;
    // The rectangle in screen coordinates (as stored without a site).
    win::RECT GetWindowRect() const;
    // The rectangle in the docking site's client coordinates.
    const win::RECT& GetPaneWindowRect() const { return m_rcWindow; }
    win::SIZE GetDockingSize() const { return m_szDocking; }
    void SetDockingSize(win::SIZE size) { m_szDocking = size; }

    virtual void RedrawPane();
    virtual win::BOOL ContainsPane(const CSTKDockingPaneBase* node) const;
    // Appends the nodes of that type, in display order, parents first.
    virtual void FindPane(int type, CSTKDockingPaneList* list);
    virtual void GetMinMaxInfo(win::MINMAXINFO* info) const;
    virtual win::BOOL IsHidden() const;
    virtual win::CWnd* GetDockingSite() const { return m_pDockingSite; }
    virtual win::BOOL IsAutoHidden() const { return win::FALSE; }
    virtual win::HWND GetPaneHwnd() const { return nullptr; }
    virtual void OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params);
    virtual void OnFocusChanged() {}
    virtual void SetDockingSite(win::CWnd* site) { m_pDockingSite = site; }
    virtual void SetParentContainer(CSTKDockingPaneBase* parent) { m_pParentContainer = parent; }
    virtual void OnChildContainerChanged(CSTKDockingPaneBase*) {}
    virtual void InvalidatePane(win::BOOL reposition);
    virtual void OnParentContainerChanged(CSTKDockingPaneBase*) {}
    // A new node of the same type in `layout`, recorded in `map`.
    virtual CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags);
    virtual void RemovePane(CSTKDockingPaneBase*) {}
    virtual win::BOOL IsCaptionButtonVisible(CSTKDockingPaneCaptionButton*) const { return win::TRUE; }
    // Gives the node up: its layout has let go of it.
    virtual void DeletePane() = 0;
    virtual void CreateContainer();

    // The layout's hard reset: forgets the parent without telling anyone
    // (the parent is going too).
    void ForgetParent() { m_pParentContainer = nullptr; }

    win::SIZE m_szDocking{0, 0};
    CSTKDockingPaneLayout* m_pLayout;
    CSTKDockingPaneBase* m_pParentContainer = nullptr;
    win::CWnd* m_pDockingSite = nullptr;
    int m_nType;
    win::RECT m_rcWindow{0, 0, 0, 0};
    std::vector<CSTKDockingPaneCaptionButton*> m_captionButtons;
    // Working size along the parent splitter's axis (splitter layout only).
    int m_nLength = 0;
    // The node's number in a saved layout.
    int m_nNumber = 0;
};

class CSTKDockingPaneBaseContainer : public CSTKDockingPaneBase {
public:
    using CSTKDockingPaneBase::CSTKDockingPaneBase;

    win::BOOL ContainsPane(const CSTKDockingPaneBase* node) const override;
    win::BOOL IsHidden() const override;
    void FindPane(int type, CSTKDockingPaneList* list) override;

    CSTKDockingPaneBase* GetFirstPane() const { return m_children.empty() ? nullptr : m_children.front(); }
    CSTKDockingPaneBase* GetLastPane() const { return m_children.empty() ? nullptr : m_children.back(); }
    const CSTKDockingPaneList& GetChildren() const { return m_children; }
    int IndexOf(const CSTKDockingPaneBase* node) const;

    CSTKDockingPaneList m_children;
};

}  // namespace VNT
