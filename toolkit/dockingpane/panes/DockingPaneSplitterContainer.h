// A row (horizontal) or column of child nodes sharing the container's
// rectangle, separated by bars: CSTKDockingPaneSplitterWnd child windows of
// the docking site, one between every two visible children, remade when
// the children change. Dragging a bar moves the boundary between its two
// neighbours by rewriting their docking sizes.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneBase.h"

#include <vector>

namespace VNT {

class CSTKDockingPaneSplitterWnd;

// Cursor resources of a draggable bar: across a row, across a column.
constexpr win::UINT STK_IDC_VSPLITBAR = 9970;
constexpr win::UINT STK_IDC_HSPLITBAR = 9971;

class CSTKDockingPaneSplitterContainer : public win::CCmdTarget, public CSTKDockingPaneBaseContainer {
public:
    explicit CSTKDockingPaneSplitterContainer(CSTKDockingPaneLayout* layout);
    ~CSTKDockingPaneSplitterContainer() override;

    virtual CSTKDockingPaneSplitterWnd* OnCreateSplitter();

    void Init(CSTKDockingPaneBase* node, win::BOOL horizontal, win::CWnd* site);
    void InsertPane(CSTKDockingPaneBase* node, CSTKDockingPaneBase* neighbour, win::BOOL after);
    void ReplacePane(CSTKDockingPaneBase* oldNode, CSTKDockingPaneBase* newNode);
    void GetChildren(int type, CSTKDockingPaneList* list) const;
    win::BOOL IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(win::BOOL horizontal) { m_bHorizontal = horizontal; }
    void UpdateSplitters();
    const std::vector<CSTKDockingPaneSplitterWnd*>& GetSplitters() const { return m_lstSpliters; }
    // The screen rectangle node would get inserted beside neighbour.
    win::RECT CalcDockingRect(CSTKDockingPaneBase* node, int direction, CSTKDockingPaneBase* neighbour);
    static win::RECT CalcPaneRect(CSTKDockingPaneBase* node, CSTKDockingPaneBase* other, int kind);
    // Freezes the current sizes as docking sizes (before a drag).
    void NormalizeDockingSize();

    void GetMinMaxInfo(win::MINMAXINFO* info) const override;
    void OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) override;
    void OnChildContainerChanged(CSTKDockingPaneBase* child) override;
    void OnParentContainerChanged(CSTKDockingPaneBase* container) override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void RemovePane(CSTKDockingPaneBase* node) override;
    void DeletePane() override { InternalRelease(); }

    // Shares `available` among the children along the axis: each child's
    // m_nLength ends positive (a share proportional to it) or fixed at its
    // negated value. With apply the client's docking size is rewritten.
    static void DistributeSizes(CSTKDockingPaneManager* manager, const CSTKDockingPaneList& children, win::RECT rect,
                                win::BOOL horizontal, win::BOOL apply, int* total, int* available);
    // The rectangle child would get in rect without telling anyone.
    static win::RECT CalcChildRect(CSTKDockingPaneManager* manager, win::BOOL horizontal,
                                   const CSTKDockingPaneList& children, win::RECT rect,
                                   const CSTKDockingPaneBase* child);

    std::vector<CSTKDockingPaneSplitterWnd*> m_lstSpliters;
    win::BOOL m_bHorizontal = win::FALSE;
    win::BOOL m_bRecalcLayout = win::FALSE;

private:
    void visibleChildren(CSTKDockingPaneList* list) const;
    void dropSplitters();
};

class CSTKDockingPaneSplitterWnd : public win::CWnd {
public:
    CSTKDockingPaneSplitterWnd() = default;
    ~CSTKDockingPaneSplitterWnd() override;

    // A bar between two children of container.
    virtual win::BOOL Create(CSTKDockingPaneSplitterContainer* container, CSTKDockingPaneBase* before,
                             CSTKDockingPaneBase* after);
    // A margin strip of the manager's site: drawn, never dragged.
    win::BOOL Create(CSTKDockingPaneManager* manager, win::BOOL horizontalBar);

    win::BOOL IsHorizontal() const { return m_bHorizontal; }
    CSTKDockingPaneSplitterContainer* GetContainer() const { return m_pContainer; }
    // The range the bar's near edge may take (screen); FALSE when there is
    // no room to move. union receives both neighbours' screen rectangles.
    win::BOOL GetTrackRect(win::RECT* track, win::RECT* unionRect) const;
    // Rewrites the neighbours' docking sizes for a bar at rcBar (screen).
    void ApplyTrackRect(const win::RECT& rcBar, const win::RECT& unionRect);
    // The container let go of the bar: a drag in progress ends.
    void Orphan();
    win::BOOL IsTracking() const { return m_bTracking; }

    // The bar is released (InternalRelease), never deleted: a message in
    // progress holds a reference.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

    CSTKDockingPaneSplitterContainer* m_pContainer = nullptr;
    CSTKDockingPaneBase* m_pFirst = nullptr;
    CSTKDockingPaneBase* m_pSecond = nullptr;
    CSTKDockingPaneManager* m_pManager = nullptr;
    win::HCURSOR m_hCursor = nullptr;
    win::BOOL m_bHorizontal = win::FALSE;

private:
    win::BOOL createWindow(win::HWND parent);
    void onLButtonDown(win::POINT point);
    win::BOOL m_bTracking = win::FALSE;
};

}  // namespace VNT
