// Auto-hidden tab groups. A panel is a thin strip along one side of the
// site showing one tab per pane of each of its groups; pointing at a tab,
// clicking it or dragging something over it slides that group out over the
// frame in a sliding window, which slides back in once the pointer has been
// away for 600 ms and the group does not hold the focus.
//
// The sliding window animates in 8 steps of 16 ms, watches the pointer every
// 100 ms (6 checks before collapsing) and tells the site through actions 10
// and 11 (collapsing, which the site may cancel, and collapsed), 12 and 13
// (expanding, cancellable, and expanded). Its edge away from the panel can
// be dragged to resize the group within the top container's limits.
#pragma once

#include "platform/mfc/window/CWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/tabs/TabManager.h"

#include <memory>
#include <vector>

namespace win {
class COleDropTarget;
}  // namespace win

namespace VNT {

class CSTKDockingPaneAutoHideWnd;

// The sliding windows' timing.
constexpr int kSTKAutoHideAnimationInterval = 16;
constexpr int kSTKAutoHideAnimationDuration = 128;
constexpr int kSTKAutoHideCollapseCheck = 100;
constexpr int kSTKAutoHideOutsideChecks = 6;

class CSTKDockingPaneAutoHidePanel : public win::CWnd, public CSTKDockingPaneBaseContainer {
public:
    // The tab strip of one group inside the panel: laid out and drawn by the
    // panel, its scroll arrows never shown.
    class CAutoHidePanelTabManager : public CSTKTabManager {
    public:
        explicit CAutoHidePanelTabManager(CSTKDockingPaneAutoHidePanel* panel);
        void Reposition() override {}
        CSTKTabPaintManager* GetPaintManager() const override;
        void RedrawControl(const win::RECT* rect, win::BOOL leaving) override;
        win::BOOL DrawIcon(win::CDC* dc, win::POINT pt, CSTKTabManagerItem* item, win::BOOL draw,
                           win::SIZE& size) override;
        int GetPosition() const override;
        CSTKDockingPane* GetItemPane(int index) const;

        CSTKDockingPaneAutoHidePanel* m_pPanel;
    };
    class CPanelDropTarget;

    explicit CSTKDockingPaneAutoHidePanel(CSTKDockingPaneLayout* layout);
    ~CSTKDockingPaneAutoHidePanel() override;

    int GetSide() const { return m_nSide; }
    void SetSide(int side) { m_nSide = side; }

    // The window of class "STKDockingPaneAutoHidePanel" in parent, with the
    // drop target registered.
    virtual win::BOOL Create(win::CWnd* parent);
    // Takes the panel's strip from rect (the area the frame has left).
    virtual void OnLayout(win::CWnd* site, win::RECT* rect, win::AFX_SIZEPARENTPARAMS* params);
    virtual void AddPane(CSTKDockingPaneBase* group);

    // Slides the pane's group out with pane selected (focused with setFocus).
    void ShowPane(CSTKDockingPane* pane, win::BOOL setFocus);
    // Slides the active window in: at once, or (delayed) by handing the group
    // back now and closing the window a moment later. Actions 10 and 11; a
    // site cancelling 10 keeps the window.
    void CloseActiveWindow(win::BOOL delayed);
    // CloseActiveWindow(FALSE) on every panel of the layout.
    void CloseAllActiveWindows();
    // The pane of the visible, enabled tab under pt (client coordinates).
    CSTKDockingPane* HitTest(win::POINT pt) const;
    // The strip's thickness.
    int GetPanelHeight() const;
    // Rebuilds the strips of the visible groups in (left, top, right, bottom).
    void RepositionTabs(win::CDC* dc, win::RECT rc);
    CSTKDockingPaneAutoHideWnd* GetActiveWindow() const { return m_pActiveWnd; }
    const std::vector<std::unique_ptr<CAutoHidePanelTabManager>>& GetTabManagers() const { return m_tabManagers; }
    void OnDraw(win::CDC* dc);
    // The drop target's answer while something is dragged over the panel
    // (pt in client coordinates): the group of the tab under pt slides out
    // when the tab painter selects on drag-over. Always DROPEFFECT_NONE.
    win::DWORD OnDragOver(win::POINT pt);

    win::HWND GetPaneHwnd() const override { return m_hWnd; }
    void OnChildContainerChanged(CSTKDockingPaneBase* child) override;
    void InvalidatePane(win::BOOL reposition) override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void RemovePane(CSTKDockingPaneBase* node) override;
    void DeletePane() override;

    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    CSTKDockingPaneAutoHideWnd* m_pActiveWnd = nullptr;
    int m_nSide = 0;
    std::vector<std::unique_ptr<CAutoHidePanelTabManager>> m_tabManagers;
    CPanelDropTarget* m_pDropTarget = nullptr;
    win::RECT m_rcLast{0, 0, 0, 0};
    win::BOOL m_bTracking = win::FALSE;

private:
    void onMouseMove(win::POINT pt);
    void onMouseHover(win::POINT pt);
    void onLButtonDown(win::POINT pt);
    void onRButtonDown(win::POINT pt);
};

// The window a group slides out in: a child of the site over the frame.
class CSTKDockingPaneAutoHideWnd : public win::CWnd {
public:
    // Creates the window for group and starts expanding; NULL without a
    // selected pane or when the window cannot be made.
    static CSTKDockingPaneAutoHideWnd* Open(CSTKDockingPaneAutoHidePanel* panel, CSTKDockingPaneTabbedContainer* group);

    // Hides, hands the group back to the site and goes away.
    void Close();
    // Lets go of the group (the window holds a reference while showing it).
    void ReleaseGroup();
    void SetStepPosition();
    // The track sizes of the selected pane and the group's caption; with
    // withEdge the edge's 4 pixels along the resize axis.
    void GetMinMaxInfo(win::MINMAXINFO* info, win::BOOL withEdge) const;
    // The screen limits of the dragged edge and the edge rectangle (window
    // coordinates); FALSE when the limits are empty.
    win::BOOL GetResizeLimits(win::RECT* limits, win::RECT* edge) const;
    // The edge was dragged to `edge` (screen coordinates).
    void OnResize(win::RECT edge, win::RECT top);
    void RecalcLayout();
    // The check of timer 1: expand again while wanted, else count down.
    void CheckCollapse();

    CSTKDockingPaneTabbedContainer* GetGroup() const { return m_pGroup; }
    int GetStep() const { return m_nStep; }
    win::BOOL IsCollapsing() const { return m_bCollapsing; }
    const win::RECT& GetFullRect() const { return m_rcFull; }
    win::HCURSOR GetCursor() const { return m_hCursor; }

    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void PostNcDestroy() override;

    CSTKDockingPaneTabbedContainer* m_pGroup;
    CSTKDockingPaneAutoHidePanel* m_pPanel;
    int m_nSide = 0;
    win::BOOL m_bVertical = win::FALSE;
    int m_nStep = 0;
    int m_nStepCount = kSTKAutoHideAnimationDuration / kSTKAutoHideAnimationInterval;
    win::BOOL m_bCollapsing = win::FALSE;
    win::RECT m_rcFull{0, 0, 0, 0};
    int m_nOutsideCountdown = kSTKAutoHideOutsideChecks;
    win::BOOL m_bResizing = win::FALSE;
    win::HCURSOR m_hCursor = nullptr;

private:
    CSTKDockingPaneAutoHideWnd(CSTKDockingPaneAutoHidePanel* panel, CSTKDockingPaneTabbedContainer* group);
    ~CSTKDockingPaneAutoHideWnd() override = default;
    win::BOOL create();
    void release();
    CSTKDockingPaneManager* manager() const;
    win::CWnd* site() const;
    win::RECT topScreenRect() const;
    void onTimer(win::UINT_PTR id);
    void onPaint();
    void onLButtonDown(win::POINT pt);
    // Action code to the site around an extra reference: FALSE when the
    // window went away meanwhile.
    win::BOOL notify(int action, win::BOOL* cancelled);
    int m_nRefs = 1;
};

}  // namespace VNT
