// The node kinds around the panes that the splitter layout needs: the tab
// group and the client stand-in, plus the caption buttons (the floating
// frame has its own header, DockingPaneMiniWnd.h, and so has the auto-hide
// panel, DockingPaneAutoHidePanel.h).
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/common/system/Accessible.h"
#include "toolkit/dockingpane/panes/DockingPaneBase.h"
#include "toolkit/dockingpane/tabs/TabManager.h"

namespace VNT {

class CSTKDockingPane;
class CSTKDockingPaneSplitterContainer;

// Caption button ids.
enum STKDockingPaneButtonId : win::UINT {
    STK_IDS_DOCKINGPANE_AUTOHIDE = 9456,
    STK_IDS_DOCKINGPANE_CLOSE = 9457,
    STK_IDS_DOCKINGPANE_MAXIMIZE = 9458,
    STK_IDS_DOCKINGPANE_RESTORE = 9459,
    STK_IDS_DOCKINGPANE_MENU = 9460,
};

// Actions a tab group sends besides the manager's: a pressed tab dragged off
// the strip, and a drag about to start from the caption or a tab.
enum STKDockingGroupAction {
    stkPaneActionDetaching = 16,
    stkPaneActionDragging = 17,
};

// The Auto Hide button's states (what its pin shows).
enum STKDockingPinState {
    stkPinFloating = 0,    // a group in a floating frame: no button
    stkPinDocked = 1,      // upright pin
    stkPinRolledUp = 2,    // a floating frame rolled up: lying pin
    stkPinAutoHidden = 3,  // lying pin
};

class CSTKDockingPaneCaptionButton {
public:
    CSTKDockingPaneCaptionButton(win::UINT id, CSTKDockingPaneBase* owner) : m_nID(id), m_pOwner(owner) {}
    win::UINT GetID() const { return m_nID; }
    CSTKDockingPaneBase* GetPane() const { return m_pOwner; }
    const win::RECT& GetRect() const { return m_rcButton; }
    // Only a button with an owner takes a new rectangle.
    void SetRect(const win::RECT& rc);
    win::BOOL PtInRect(win::POINT pt) const;
    win::BOOL IsVisible() const {
        return m_pOwner && m_pOwner->IsCaptionButtonVisible(const_cast<CSTKDockingPaneCaptionButton*>(this));
    }
    // FALSE while the pane that decides (a group's selected pane, the pane of
    // a floating frame's single group) forbids user actions.
    win::BOOL IsEnabled() const;
    void InvalidateButton();
    // Hover test at pt: TRUE when the button just became hot. (-1, -1)
    // clears the hot state.
    win::BOOL CheckForMouseOver(win::POINT pt);
    // The press loop: holds the mouse for wnd until the left button comes up
    // (TRUE when over the button), Escape, a right click or a lost capture
    // (FALSE). FALSE at once when some window holds the mouse. Points come
    // in wnd's client coordinates, or are turned into window coordinates
    // when clientPoint is FALSE.
    win::BOOL Track(win::CWnd* wnd, win::POINT pt, win::BOOL clientPoint);

    win::UINT m_nID;
    CSTKDockingPaneBase* m_pOwner;
    win::RECT m_rcButton{0, 0, 0, 0};
    win::BOOL m_bPressed = win::FALSE;
    win::BOOL m_bSelected = win::FALSE;  // hot
    win::DWORD m_dwState = 0;            // STKDockingPinState; bit 0x02: the pin lies
};

// The frame's client area (the MDI client): takes what the panes leave.
class CSTKDockingPaneClientContainer : public win::CCmdTarget, public CSTKDockingPaneBase {
public:
    explicit CSTKDockingPaneClientContainer(CSTKDockingPaneLayout* layout)
        : CSTKDockingPaneBase(stkDockingPaneTypeClientContainer, layout) {}
    void OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void DeletePane() override { InternalRelease(); }
};

// Moves the keyboard focus on (or back) along the frame's panes: its active
// view, then each tab group that shows a pane, in window order, round to
// the start; from elsewhere the first step goes to the start (or the end).
// FALSE when the cycle holds fewer than two places.
win::BOOL STKFocusNextPane(win::HWND root, win::BOOL back);

// A tab group: its panes as tabs of a strip at the bottom (none for a single
// pane unless the painter draws single tabs, none in a sliding window), the
// selected one in the client area, a caption with its buttons above. Its
// window is a child of the docking site. Tab items carry their pane as data.
class CSTKDockingPaneTabbedContainer : public win::CWnd,
                                       public CSTKDockingPaneBaseContainer,
                                       public CSTKTabManager,
                                       public CSTKAccessible {
    DECLARE_INTERFACE_MAP()

public:
    explicit CSTKDockingPaneTabbedContainer(CSTKDockingPaneLayout* layout);
    ~CSTKDockingPaneTabbedContainer() override;

    void Init(CSTKDockingPane* pane, win::CWnd* site);
    // Adds pane at the end (selected when select is set). A pane that
    // already sits in another group is refused.
    void AddPane(CSTKDockingPane* pane, win::BOOL select = win::TRUE);
    // delayLayout asks for a frame layout later instead of placing the
    // panes now.
    void SelectPane(CSTKDockingPane* pane, win::BOOL setFocus = win::FALSE, win::BOOL delayLayout = win::TRUE);
    CSTKDockingPane* GetSelected() const { return m_pSelectedPane; }
    win::CString GetTitle() const;
    // The caption shows: not cleared by a floating frame, a pane selected
    // without the no-caption option, and the painter's setting.
    win::BOOL IsTitleVisible() const;
    void SetCaptionVisible(win::BOOL visible);
    win::BOOL IsTabsVisible() const;
    win::BOOL IsCaptionVertical() const;
    win::BOOL IsActive() const { return m_bActive; }
    // Focus to the selected pane (or the group) and tells the manager.
    void Activate();
    // Tab (Shift+Tab) in a pane whose focused window does not take the key
    // itself moves the focus to the next (previous) shown group of the
    // same frame, in the frame's window order, as a dialog moves it among
    // its controls.
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    // What the caption buttons do when clicked; the Menu button acts on
    // press (TRUE when it took the press).
    void OnCaptionButtonClick(CSTKDockingPaneCaptionButton* button);
    win::BOOL OnCaptionButtonDown(CSTKDockingPaneCaptionButton* button);
    CSTKDockingPaneCaptionButton* FindCaptionButton(win::UINT id) const;
    // The first visible, enabled button under pt (client coordinates)
    // while the caption shows.
    CSTKDockingPaneCaptionButton* HitTestCaptionButton(win::POINT pt) const;
    // -2 on the caption, the tab index on a tab, else -1.
    int HitTestGroup(win::POINT pt) const;
    CSTKDockingPane* GetItemPane(int index) const;
    CSTKTabManagerItem* FindItem(const CSTKDockingPane* pane) const;
    // Whether a drop at the screen point attaches to this group: the
    // caption band or the tab band of rcWindow (the window's screen
    // rectangle; cut down to the band that was tested).
    win::BOOL CanAttach(win::RECT& rcWindow, win::POINT pt) const;
    // The room caption (and, unless captionOnly, tabs) take, added to both
    // track sizes.
    void AdjustMinMaxInfo(win::MINMAXINFO* info, win::BOOL captionOnly) const;
    void Maximize();
    void Restore();
    win::BOOL IsMaximized() const { return m_bMaximized; }
    win::BOOL CanMaximize() const;
    win::BOOL IsMinimized() const;
    // The current size becomes the docking size of the group and its panes.
    void NormalizeDockingSize();
    // Rebuilds the tab items from the panes.
    void UpdateTabs();
    void SwapPanes(CSTKDockingPane* first, CSTKDockingPane* second);
    CSTKDockingPane* GetTrackingPane() const { return m_pTrackingPane; }
    // The drop target's answer while something is dragged over the group:
    // the tab under pt (client coordinates) is selected when the tab
    // painter selects on drag-over. Always DROPEFFECT_NONE.
    win::DWORD OnDragOver(win::POINT pt);

    win::HWND GetPaneHwnd() const override { return m_hWnd; }
    win::BOOL IsCaptionButtonVisible(CSTKDockingPaneCaptionButton* button) const override;
    void GetMinMaxInfo(win::MINMAXINFO* info) const override;
    void OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) override;
    void SetParentContainer(CSTKDockingPaneBase* parent) override;
    void SetDockingSite(win::CWnd* site) override;
    void OnParentContainerChanged(CSTKDockingPaneBase* container) override;
    win::BOOL IsAutoHidden() const override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void RemovePane(CSTKDockingPaneBase* node) override;
    void DeletePane() override;
    void CreateContainer() override;
    void InvalidatePane(win::BOOL reposition) override;
    void RedrawPane() override;
    // The caption shows the active colours while the focus is inside.
    void OnFocusChanged() override;

    // The tab strip's host side.
    void Reposition() override;
    CSTKTabPaintManager* GetPaintManager() const override;
    void RedrawControl(const win::RECT* rect, win::BOOL leaving) override;
    win::BOOL DrawIcon(win::CDC* dc, win::POINT pt, CSTKTabManagerItem* item, win::BOOL draw, win::SIZE& size) override;
    CSTKDockingPanePaintManager* GetDockingPaintManager() const { return CSTKDockingPaneBase::GetPaintManager(); }

    // The group is released, never deleted: a message in progress (a
    // caption button whose notification lets the site destroy everything)
    // holds a reference.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    // A caption button's tool (id and text the button's), else a tab's.
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;

    // Accessibility: the group is a page tab list; child 1 is the selected
    // pane's window, child n >= 2 the pane of tab n - 2.
    win::HRESULT get_accParent(win::IUnknown** parent) override;
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    // Screen point: the group on its caption, a tab's child id on a tab,
    // child 1 elsewhere in the window, nothing (S_FALSE) outside it.
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;
    win::CCmdTarget* GetAccessibleOwner() override { return this; }

    CSTKDockingPane* m_pSelectedPane = nullptr;
    win::BOOL m_bActive = win::FALSE;
    win::BOOL m_bTitleVisible = win::TRUE;
    int m_nLockUpdate = 0;
    win::BOOL m_bEnsurePosition = win::FALSE;
    win::BOOL m_bMaximized = win::FALSE;
    // The pane whose tab is held down (reordering or pulling it out).
    CSTKDockingPane* m_pTrackingPane = nullptr;
    // The tab rectangles when the tab was pressed.
    std::vector<win::RECT> m_tabRects;
    // Registered on the window: selects the tab under a drag.
    class CContainerDropTarget;
    CContainerDropTarget* m_pDropTarget = nullptr;

private:
    void onLButtonDown(win::POINT pt);
    void onMouseMove(win::POINT pt);
    void onLButtonDblClk(win::POINT pt);
    void onRButtonDown(win::POINT pt);
    void closePane(CSTKDockingPane* pane);
    win::BOOL isLive() const;
    void updatePinState();
    bool m_bInInvalidate = false;
};

}  // namespace VNT
