// A floating frame: a small popup frame holding one splitter container of
// tab groups, owned by the manager's site. Its caption shows the title of
// its single group (which then hides its own caption) or the manager's
// floating caption when it holds several. A themed frame draws its border,
// caption and buttons through the paint manager and may roll up to its
// caption while the pointer is away; an inactive frame fades to the
// manager's floating opacity where the system has layered windows.
#pragma once

#include "platform/mfc/window/CMiniFrameWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneBase.h"

namespace VNT {

class CSTKDockingPane;
class CSTKDockingPaneSplitterContainer;

// The system's layered-window call, looked up by name; NULL where the
// system has no layered windows (no compositor runs).
using STKSetLayeredAttributesProc = win::BOOL (*)(win::HWND, win::COLORREF, win::BYTE, win::DWORD);
STKSetLayeredAttributesProc STKDockingLayeredAttributes();

// The frame's timers.
enum STKMiniWndTimer : win::UINT_PTR {
    stkMiniWndTimerLeave = 1,           // 100 ms: counts down while the pointer is away
    stkMiniWndTimerAnimate = 3,         // one roll-up step
    stkMiniWndTimerButtonHover = 2345,  // 100 ms: clears the caption buttons' hover
};

class CSTKDockingPaneMiniWnd : public win::CMiniFrameWnd, public CSTKDockingPaneBase {
public:
    explicit CSTKDockingPaneMiniWnd(CSTKDockingPaneLayout* layout);
    ~CSTKDockingPaneMiniWnd() override;

    // Makes the frame's window at rect (screen); FALSE when that fails.
    virtual win::BOOL Create(win::RECT rect);
    using win::CMiniFrameWnd::Create;
    // Takes node (a pane, a group or a splitter container) as its content
    // and shows it at rect.
    void Init(CSTKDockingPaneBase* node, win::RECT screenRect);
    virtual void Copy(CSTKDockingPaneMiniWnd* source, CSTKDockingPaneMap* map);
    virtual void OnCaptionButtonClick(CSTKDockingPaneCaptionButton* button);
    virtual win::BOOL OnCaptionButtonDown(CSTKDockingPaneCaptionButton* button);
    virtual void UpdateOpacity();

    CSTKDockingPaneSplitterContainer* GetTopContainer() const { return m_pTopContainer; }
    // The single visible group's selected pane; NULL with none or several.
    CSTKDockingPane* GetSelectedPane() const;
    // Re-styles the frame after the manager's options changed.
    void UpdateWindowStyle();
    win::BOOL IsThemed() const;
    win::BOOL IsActive() const { return m_bActive; }
    win::BOOL IsCloseEnabled() const { return m_bCloseEnabled; }
    // Roll-up mode and its state.
    win::BOOL IsCollapsed() const { return m_bCollapsed; }
    win::BOOL IsExpanded() const { return m_bExpanded; }
    win::BOOL IsCollapsing() const { return m_bCollapsing; }
    int GetExpandedHeight() const { return m_nExpandedHeight; }
    void SetExpandedHeight(int height) { m_nExpandedHeight = height; }
    // For a frame read back from a saved layout (no window yet): roll-up
    // mode, and the splitter container it holds (its parent becomes this
    // frame).
    void SetCollapsed(win::BOOL collapsed) { m_bCollapsed = collapsed; }
    void SetTopContainer(CSTKDockingPaneSplitterContainer* top);
    int GetStep() const { return m_nStep; }
    int GetSteps() const { return m_nSteps; }
    void ToggleCollapse();
    void Collapse(win::BOOL delayed);
    void Expand();
    // The window height for the current step.
    int GetRollupHeight() const;
    // The frame's rectangle on the screen: the window's, or the stored one
    // without a window.
    win::RECT GetWindowRect() const;
    using win::CWnd::GetWindowRect;
    // The window's opacity as set last (255 when it is not layered).
    int GetOpacity() const;

    // The node side.
    win::CWnd* GetDockingSite() const override;
    win::BOOL ContainsPane(const CSTKDockingPaneBase* node) const override;
    void FindPane(int type, CSTKDockingPaneList* list) override;
    win::BOOL IsHidden() const override;
    win::HWND GetPaneHwnd() const override { return m_hWnd; }
    void RedrawPane() override;
    void OnFocusChanged() override;
    void OnChildContainerChanged(CSTKDockingPaneBase* child) override;
    void InvalidatePane(win::BOOL selectionChanged) override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void RemovePane(CSTKDockingPaneBase* node) override;
    win::BOOL IsCaptionButtonVisible(CSTKDockingPaneCaptionButton* button) const override;
    void DeletePane() override;
    void CreateContainer() override;

    void RecalcLayout(win::BOOL notify = win::TRUE) override;

    // Nothing else changes these class-wide values.
    static win::BOOL s_bShowPinButton;
    static int s_nAnimationDuration;  // ms
    static int s_nAnimationInterval;  // ms

    CSTKDockingPaneSplitterContainer* m_pTopContainer = nullptr;

    // A themed frame's caption button under the point (client
    // coordinates) as a tool: its id and the id's string; -1 elsewhere, for
    // a button without text and for a frame drawn by the system.
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;

protected:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    void OnIdleUpdateCmdUI() override;
    // The layout owns the object: the window going does not free it.
    void PostNcDestroy() override {}

private:
    void setRollupHeight(win::BOOL toTop);
    void onTimer(win::UINT_PTR id);
    void onClose();
    win::BOOL onNcLButtonDown(win::LRESULT hit, win::POINT screen);
    win::LRESULT onNcHitTest(win::POINT screen);
    // The messages OnWndMsg answers, one a message.
    bool onCaptionMenu(CSTKDockingPaneManager& manager, win::POINT pt);
    void onCaptionDblClk(CSTKDockingPaneManager& manager);
    void onNcMouseMove(bool themed, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    void onNcCalcSize(win::LPARAM lParam);
    void onNcPaint();
    void onSetFocus(CSTKDockingPaneManager* manager, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    void onGetMinMaxInfo(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    void onSizing(CSTKDockingPaneManager* manager, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    void redrawFrame();
    bool isLive() const;
    win::BOOL notifyAction(int action);

    win::BOOL m_bActive = win::FALSE;
    win::BOOL m_bCloseEnabled = win::FALSE;
    int m_nExpandedHeight = 0;
    int m_nSteps = 1;
    int m_nStep = 0;
    int m_nLeaveCountdown = 0;
    win::BOOL m_bCollapsed = win::FALSE;
    win::BOOL m_bExpanded = win::FALSE;
    win::BOOL m_bCollapsing = win::FALSE;
    win::BOOL m_bPendingUpdate = win::FALSE;
    int m_nOpacity = 255;
};

}  // namespace VNT
