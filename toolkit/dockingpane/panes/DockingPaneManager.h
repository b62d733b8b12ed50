// The one object through which a frame gets dockable panes. Installed on a
// site window (a frame, or any window that sends itself WM_SIZE layouts),
// it owns the live layout with all its nodes, creates nodes of every type,
// carries out every structural change (create, dock, float, attach into a
// group, close, show), lays the layout out when the frame repositions its
// bars (WM_SIZEPARENT to its hidden child window) and tells the site what
// happens through one message, STK_WM_DOCKINGPANE_NOTIFY.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"

namespace VNT {

class CSTKDockingPane;
class CSTKDockingPaneContext;
class CSTKDockingPaneMiniWnd;
class CSTKDockingPanePaintManager;
class CSTKDockingPaneTabbedContainer;
class CSTKDockingPaneSplitterWnd;
class CSTKImageManager;
class CSTKImageManagerIcon;
class CSTKPropExchange;

// Sent to the owner (else the site): wParam a code below, lParam a value.
constexpr win::UINT STK_WM_DOCKINGPANE_NOTIFY = 10925;
enum STKDockingPaneNotify : win::WPARAM {
    STK_DPN_SHOWWINDOW = 1,   // lParam the pane: attach a window now
    STK_DPN_RCLICK = 2,       // lParam the node clicked
    STK_DPN_CLOSEPANE = 3,    // lParam the pane; -1 keeps it open
    STK_DPN_ACTION = 4,       // lParam a STK_DOCKINGPANE_ACTION
    STK_DPN_CONTEXTMENU = 5,  // lParam a STK_DOCKINGPANE_MENU
};
constexpr win::LRESULT STK_DPN_KEEP = -1;

enum STKDockingPaneAction {
    stkPaneActionFloating = 0,
    stkPaneActionFloated = 1,
    stkPaneActionClosing = 2,
    stkPaneActionClosed = 3,
    stkPaneActionDocking = 4,
    stkPaneActionDocked = 5,
    stkPaneActionAttaching = 6,
    stkPaneActionAttached = 7,
    stkPaneActionPinning = 8,
    stkPaneActionPinned = 9,
    stkPaneActionCollapsing = 10,
    stkPaneActionCollapsed = 11,
    stkPaneActionExpanding = 12,
    stkPaneActionExpanded = 13,
    stkPaneActionActivated = 14,
    stkPaneActionDeactivated = 15,
    stkPaneActionUnpinning = 18,
    stkPaneActionUnpinned = 19,
};

// The record of code 4: the site may set cancel.
struct STK_DOCKINGPANE_ACTION {
    int action = 0;
    win::BOOL cancel = win::FALSE;
    CSTKDockingPane* pane = nullptr;
    CSTKDockingPaneBase* container = nullptr;
    int value = 0;
};

// The record of code 5.
struct STK_DOCKINGPANE_MENU {
    CSTKDockingPane* pane = nullptr;
    int x = 0;
    int y = 0;
    win::RECT rcExclude{0, 0, 0, 0};
};

class CSTKDockingPaneManager : public win::CWnd {
public:
    CSTKDockingPaneManager();
    ~CSTKDockingPaneManager() override;

    // FALSE when site is no window or the manager is installed already.
    win::BOOL InstallDockingPanes(win::CWnd* site, win::BOOL clipChildren = win::TRUE);
    win::CWnd* GetSite() const { return m_pSite; }
    // The tips of the groups' caption buttons and tabs.
    CSTKToolTipContext* GetToolTipContext() { return &m_toolTipContext; }

    virtual CSTKDockingPaneLayout* CreateLayout();
    virtual win::LRESULT NotifyOwner(win::WPARAM code, win::LPARAM value);
    // A new node of that type in layout; NULL for an unknown type.
    virtual CSTKDockingPaneBase* OnCreatePane(int type, CSTKDockingPaneLayout* layout);
    virtual void SetActivePane(win::BOOL active, CSTKDockingPane* pane);

    // Theme 0 and every number without a theme of its own draw with the
    // default theme; the number is kept in the paint manager.
    void SetTheme(int theme);
    int GetCurrentTheme() const;
    CSTKDockingPanePaintManager* GetPaintManager() const { return m_pPaintManager; }
    void SetImageManager(CSTKImageManager* images);
    CSTKImageManager* GetImageManager() const { return m_pImageManager; }
    CSTKImageManagerIcon* GetIcon(win::UINT id, int width) const;

    // Panes.
    CSTKDockingPane* CreatePane(win::UINT id, win::RECT rect, int direction, CSTKDockingPaneBase* neighbour = nullptr);
    CSTKDockingPane* FindPane(int id) const;
    void ShowPane(CSTKDockingPane* pane, win::BOOL setFocus = win::TRUE);
    void ShowPane(int id, win::BOOL setFocus = win::TRUE) { ShowPane(FindPane(id), setFocus); }
    void ClosePane(CSTKDockingPane* pane);
    void ClosePane(int id) { ClosePane(FindPane(id)); }
    // Auto-hides a pane (its group while hideGroup is set) or a group; one
    // already auto-hidden only has its sliding window collapse.
    void HidePane(CSTKDockingPaneBase* node);
    void DockPane(CSTKDockingPaneBase* node, int direction, CSTKDockingPaneBase* neighbour = nullptr);
    CSTKDockingPaneMiniWnd* FloatPane(CSTKDockingPaneBase* node, win::RECT screenRect);
    void AttachPane(CSTKDockingPaneBase* node, CSTKDockingPaneBase* container);
    win::BOOL ToggleDockingPane(CSTKDockingPane* pane, CSTKDockingPaneTabbedContainer* container);
    void ToggleDocking(CSTKDockingPaneBase* node);
    win::BOOL IsPaneClosed(const CSTKDockingPane* pane) const;
    int GetPaneDirection(const CSTKDockingPaneBase* node) const;
    CSTKDockingPaneTabbedContainer* GetPaneHolder(const CSTKDockingPane* pane, win::BOOL floating);
    void CloseAllPanes();
    void DetachAllPanes();
    win::BOOL ActivateNextPane(CSTKDockingPane* pane, win::BOOL forward);
    // The Alt+minus menu of a pane: one Move item at the pane's floating
    // frame or group caption; choosing it moves that frame or group by the
    // keyboard.
    void ShowMoveMenu(CSTKDockingPane* pane);
    CSTKDockingPane* GetActivePane() const { return m_pActivePane; }
    // Shows a pane (without focus) and its group, raising (and unrolling)
    // its floating frame and sliding an auto-hidden group out.
    void EnsureVisible(CSTKDockingPaneBase* node);
    win::RECT CalcDockingRect(CSTKDockingPaneBase* node, int direction, CSTKDockingPaneBase* neighbour);
    // Code 4; answers whether the site cancelled it.
    win::BOOL NotifyAction(int action, CSTKDockingPane* pane, CSTKDockingPaneBase* container = nullptr, int value = 0);

    win::BOOL IsLayoutRTL() const;
    // In a right-to-left site left and right swap.
    int GetRTLDirection(int direction) const;

    // Layouts.
    void GetLayout(CSTKDockingPaneLayout* layout) const;
    void SetLayout(const CSTKDockingPaneLayout* layout);
    void DestroyAll();
    // Loading reads a spare layout from section and applies it (FALSE, live
    // layout untouched, when the load fails); saving writes a copy of the
    // live layout.
    win::BOOL DoPropExchange(CSTKPropExchange* section);
    // Print preview: entering closes every pane (keeping the arrangement),
    // leaving brings the same panes back to the same places.
    void OnSetPreviewMode(win::BOOL preview);
    CSTKDockingPaneLayout* GetCurrentLayout() const { return m_pLayout; }
    // The one drag context that moves this manager's nodes.
    CSTKDockingPaneContext* GetDockingContext() const { return m_pDockingContext; }
    const CSTKDockingPaneList& GetPaneStack() const;
    const std::vector<STK_DOCKINGPANE_INFO>& GetPaneList() const;
    CSTKDockingPaneBase* GetClientPane() const;
    CSTKDockingPaneBase* GetTopPane() const;

    // Layout passes.
    void OnSizeParent(win::AFX_SIZEPARENTPARAMS* params);
    void RecalcFrameLayout(CSTKDockingPaneBase* node, win::BOOL delay = win::FALSE);
    void RedrawPanes();
    void UpdateFocus();
    void UpdatePaneHolders();

    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

    // Settings.
    int m_nSplitterGap = 22;  // smallest size a pane keeps while a bar is dragged
    win::BOOL m_bCloseGroupOnButtonClick = win::FALSE;
    win::BOOL m_bHideGroupOnButtonClick = win::TRUE;
    win::POINT m_ptMinClientSize{60, 60};
    int m_nMarginSize = 0;
    win::BOOL m_bHideClient = win::FALSE;
    win::BOOL m_bShowSizeCursorWhileDragging = win::TRUE;
    win::BOOL m_bLockSplitters = win::FALSE;
    win::BOOL m_bAlphaDockingContext = win::FALSE;
    win::BOOL m_bShowDockingContextStickers = win::FALSE;
    win::BOOL m_bSyncActiveFloatingFrames = win::TRUE;
    int m_nFloatingFramesOpacity = 255;
    win::BOOL m_bThemedFloatingFrames = win::FALSE;
    win::BOOL m_bShowMoveCursorOverCaption = win::FALSE;
    win::BOOL m_bShowMaximizeButton = win::FALSE;
    win::DWORD m_dwDefaultPaneOptions = 0;
    int m_nCaptionDirection = 0;
    win::CString m_strFloatingFrameCaption;
    int m_nDockingContextStickerStyle = 0;
    int m_nStickyGap = 15;
    win::BOOL m_bStickyFloatingFrames = win::FALSE;
    win::BOOL m_bShowContentsWhileDragging = win::FALSE;
    win::CString m_strMove;

    win::BOOL m_bLayoutCreated = win::FALSE;  // the first WM_SIZEPARENT ran
    win::BOOL m_bInitialUpdateCalled = win::FALSE;
    // Keyboard navigation through the thread's keyboard hook: bits 1
    // Alt+minus, 2 Alt+F6, 4 Alt+F7, 8 Ctrl+Tab (0: the site is not
    // registered). Registering needs the site's window; the manager's
    // window going removes the site.
    void SetKeyboardNavigation(win::DWORD flags);
    win::DWORD GetKeyboardNavigation() const { return m_dwKeyboardFlags; }
    win::DWORD m_dwKeyboardFlags = 0;
    // Makes the Ctrl+Tab window list (a subclass may be substituted; null:
    // the standard one).
    class CSTKDockingPaneWindowSelect* (*m_pfnCreateWindowSelect)() = nullptr;
    win::BOOL m_bAttachingPane = win::FALSE;
    win::HWND m_hwndLastFocus = nullptr;

private:
    // The panes of the pane list, in its order.
    std::vector<CSTKDockingPane*> paneObjects() const;
    void insertPane(CSTKDockingPaneBase* node, int direction, CSTKDockingPaneBase* neighbour);
    // A node taken from where it is, ready to dock or float: a container
    // is copied with its panes moved into the copy, a pane leaves its
    // parent.
    CSTKDockingPaneBase* takeNode(CSTKDockingPaneBase* node);
    CSTKDockingPaneBase* moveContainer(CSTKDockingPaneBase* node);
    // Removes pane from its group without asking anyone.
    void detachFromParent(CSTKDockingPane* pane);

    win::CWnd* m_pSite = nullptr;
    CSTKToolTipContext m_toolTipContext;
    CSTKDockingPaneLayout* m_pLayout = nullptr;
    CSTKDockingPaneLayout* m_pPreviewLayout = nullptr;
    CSTKDockingPanePaintManager* m_pPaintManager = nullptr;
    CSTKImageManager* m_pImageManager = nullptr;
    CSTKDockingPane* m_pActivePane = nullptr;
    CSTKDockingPaneContext* m_pDockingContext = nullptr;
};

}  // namespace VNT
