// The tabbed document area of an MDI frame: the client subclasses the
// frame's MDI client window and keeps one tab per visible MDI child. A
// click on a tab activates its child; captions, tooltips, icons and colours
// come from the children (each may answer the tab messages below, otherwise
// its document and window give them); the strip follows the command-bar
// theme of a toolkit MDI frame.
//
// Without tab groups a separate child window of the frame shows the one
// strip and the MDI client sits in the strip's client area. The window of
// the strip is made with the first tab and destroyed with the last one.
//
// With tab groups the MDI client window itself shows several strips, one
// above the other or side by side with splitter bars between them; every
// strip owns the children of its tabs. Tabs are dragged between groups,
// to a group's lower or right edge for a new group, or onto empty space
// for a menu of group commands (9155 to 9158, also routed from the frame).
//
// Synchronisation (UpdateContents) runs after every MDI message the client
// sees and on the thread's idle message: hidden children lose their tab,
// shown ones get a tab appended and selected.
#pragma once

#include "platform/mfc/ole/COleDropTarget.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/commandbars/frame/MdiTabClientLink.h"
#include "toolkit/common/system/Accessible.h"
#include "toolkit/dockingpane/tabs/TabManager.h"

#include <vector>

namespace win {
class CCmdUI;
class CMDIFrameWnd;
}  // namespace win

namespace VNT {

class CSTKCommandBars;
class CSTKPropExchange;
class CSTKTabPaintManager;
class CSTKToolTipContext;

// Messages between the tab client, the frame and the children. A window
// that answers none of them gets the fallbacks the client uses.
constexpr win::UINT STK_WM_MDITAB_ICON = 10336;        // child: HICON or 0
constexpr win::UINT STK_WM_MDITAB_BUTTONDOWN = 10344;  // frame: (message, lParam), non-zero consumes
constexpr win::UINT STK_WM_MDITAB_CAPTION = 10345;     // child: const char* or NULL
constexpr win::UINT STK_WM_MDITAB_TOOLTIP = 10347;     // child: (item, 0) const char* or NULL
constexpr win::UINT STK_WM_MDITAB_CREATED = 10348;     // frame: (item, 0) a tab was made
constexpr win::UINT STK_WM_MDITAB_COLOR = 10425;       // child: COLORREF, 0 for none

// The navigate-button options of UpdateFlags.
constexpr win::DWORD STK_MDITAB_AUTOSCROLL = 0x1;
constexpr win::DWORD STK_MDITAB_HIDECLOSE = 0x2;
constexpr win::DWORD STK_MDITAB_SHOWACTIVEFILES = 0x4;
constexpr win::DWORD STK_MDITAB_HIDESCROLL = 0x8;
constexpr win::DWORD STK_MDITAB_CLOSEONEVERYTAB = 0x10;
constexpr win::DWORD STK_MDITAB_CLOSEONSELECTED = 0x20;

// The tab-group commands and the drop menu's cancel entry.
constexpr win::UINT STK_ID_TABGROUP_PREVIOUS = 9155;
constexpr win::UINT STK_ID_TABGROUP_NEXT = 9156;
constexpr win::UINT STK_ID_TABGROUP_NEWHORIZONTAL = 9157;
constexpr win::UINT STK_ID_TABGROUP_NEWVERTICAL = 9158;
constexpr win::UINT STK_ID_TABGROUP_CANCEL = 9159;

// Where a dragged tab would go (dropKind).
enum STKMdiTabDrop {
    stkMdiDropNone = 0,   // outside the client: nothing
    stkMdiDropMenu = 1,   // empty client space: the drop menu
    stkMdiDropGroup = 2,  // a group's header: into that group
    stkMdiDropBelow = 3,  // near a group's bottom edge: new group below
    stkMdiDropRight = 4,  // near a group's right edge: new group right
};

// Bounds on saved tab groups read back.
constexpr int kSTKMdiTabMaxSavedGroups = 64;
constexpr double kSTKMdiTabMaxSavedWeight = 100000.0;
class CSTKTabClientWnd : public win::CWnd, public CSTKTabManagerAtom, public CSTKMdiTabClientLink {
public:
    // One strip of tabs; each tab's hwnd is its child window.
    class CWorkspace : public CSTKTabManager {
    public:
        CWorkspace() = default;
        ~CWorkspace() override;

        int GetItemImage(const CSTKTabManagerItem* item) const override;
        win::COLORREF GetItemColor(const CSTKTabManagerItem* item) const override;
        win::CString GetItemTooltip(const CSTKTabManagerItem* item) const override;
        CSTKTabPaintManager* GetPaintManager() const override;
        void Reposition() override;
        void RedrawControl(const win::RECT* rect, win::BOOL leaving) override;
        win::BOOL IsAllowReorder() const override;
        void SetAllowReorder(win::BOOL allow) override;
        win::BOOL IsDrawStaticFrame() const override;
        win::BOOL DrawIcon(win::CDC* dc, win::POINT pt, CSTKTabManagerItem* item, win::BOOL draw,
                           win::SIZE& size) override;
        void OnItemClick(CSTKTabManagerItem* item) override;
        win::BOOL OnBeforeItemClick(CSTKTabManagerItem* item) override;
        void OnNavigateButtonClick(CSTKTabManagerNavigateButton* button) override;
        win::BOOL IsMouseLocked() const override;
        // In group mode a tab dragged out of its header goes to another
        // group, a new one or the drop menu.
        void ReOrder(win::HWND hwnd, win::POINT pt, CSTKTabManagerItem* item) override;

        // The window that shows the strip.
        virtual win::CWnd* GetWindow() const;
        // Lays out a hosting command-bar control; nothing here.
        virtual void RepositionHost() {}
        // The client let go of this group (detached or destroyed).
        virtual void OnClientReleased() {}

        // A tab for an MDI child at the client's new-tab position; NULL for
        // anything that is not an MDI child window.
        CSTKTabManagerItem* AddChild(win::CWnd* child);
        CSTKTabManagerItem* FindItem(win::HWND hwnd) const;
        // The item's icon handle (pointer-sized, never narrowed).
        win::HICON GetItemIcon(const CSTKTabManagerItem* item) const;

        CSTKTabClientWnd* m_pTabClientWnd = nullptr;
        double m_dWeight = 100.0;
        win::RECT m_rcSplitter{};
    };

    // The strip's own window when the client has no tab groups. For
    // assistive programs (TabClientAccessible.cpp) it is a page tab list:
    // child i is tab i - 1, named by its caption, whose default action
    // activates its document as a click does.
    class CSingleWorkspace : public win::CWnd, public CWorkspace, public CSTKAccessible {
        DECLARE_INTERFACE_MAP()

    public:
        CSingleWorkspace() = default;
        ~CSingleWorkspace() override;
        win::CWnd* GetWindow() const override { return const_cast<CSingleWorkspace*>(this); }
        void RedrawControl(const win::RECT* rect, win::BOOL leaving) override;
        win::BOOL PreTranslateMessage(win::MSG* msg) override;
        win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;

        win::CCmdTarget* GetAccessibleOwner() override { return this; }
        win::HRESULT get_accParent(win::IUnknown** parent) override;
        win::HRESULT get_accChildCount(long* count) override;
        win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
        win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
        win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
        win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
        win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) override;
        win::HRESULT accDoDefaultAction(win::VARIANT child) override;
        win::HRESULT accSelect(long flags, win::VARIANT child) override;
        win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
        win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;

    protected:
        win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    private:
        friend class CSTKTabClientWnd;
        // The tab a child id names (null for none), and WM_GETOBJECT's
        // answer for the client area.
        CSTKTabManagerItem* accessibleTab(const win::VARIANT& child) const;
        win::LRESULT onGetObject(win::WPARAM wParam);
        void paintStrip(win::HDC target);
        // Messages of this window being handled right now: a strip emptied
        // by its own click (its last tab's close button) is deleted only
        // after they return.
        int m_nDispatch = 0;
    };

    // The "Active Files" header button: a list of every tab.
    class CNavigateButtonActiveFiles : public CSTKTabManagerNavigateButton {
    public:
        CNavigateButtonActiveFiles(CSTKTabManager* owner, CSTKTabClientWnd* client);
        void Reposition(win::RECT& header) override;
        void DrawEntry(win::CDC* dc, win::RECT rc) override;
        void OnExecute(win::BOOL) override {}
        // A popup of every tab; the chosen one is activated.
        void PerformClick(win::HWND hwnd, win::POINT pt) override;

        win::BOOL m_bOverflow = win::FALSE;
        CSTKTabClientWnd* m_pClient;
    };

    // Dragging data over a background document's tab brings it forward;
    // the tabs accept nothing.
    class CTabClientDropTarget : public win::COleDropTarget {
    public:
        explicit CTabClientDropTarget(CSTKTabClientWnd* client) : m_pClient(client) {}
        win::DROPEFFECT OnDragEnter(win::CWnd* wnd, win::COleDataObject* data, win::DWORD keyState,
                                    win::CPoint point) override;
        win::DROPEFFECT OnDragOver(win::CWnd* wnd, win::COleDataObject* data, win::DWORD keyState,
                                   win::CPoint point) override;

        CSTKTabClientWnd* m_pClient;
    };

    CSTKTabClientWnd();
    ~CSTKTabClientWnd() override;
    CSTKTabClientWnd(const CSTKTabClientWnd&) = delete;
    CSTKTabClientWnd& operator=(const CSTKTabClientWnd&) = delete;

    // FALSE (nothing changed but the groups setting) for a missing frame or
    // one without an MDI client, when already attached, or when the client
    // cannot be subclassed.
    win::BOOL Attach(win::CMDIFrameWnd* frame, win::BOOL enableGroups = win::FALSE);
    win::BOOL Detach();
    void ShowWorkspace(win::BOOL show);
    win::BOOL IsWorkspaceShown() const { return m_bWorkspaceShown; }
    void Refresh(win::BOOL recalcLayout = win::TRUE) override;
    // 0 never, 1 always, 2 only for cut tabs.
    void EnableToolTips(int behaviour);
    CSTKTabPaintManager* GetPaintManager() const { return m_pPaintManager; }
    // The tooltip engine of the client and of the strip's own window.
    CSTKToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
    void SetFlags(win::DWORD flags);
    win::DWORD GetFlags() const { return m_dwFlags; }
    win::CMDIFrameWnd* GetFrame() const { return m_pFrame; }

    CSTKTabManagerItem* FindItem(win::HWND child) const;
    CSTKTabManagerItem* HitTest(win::CPoint point) const;
    CWorkspace* GetWorkspace(int index) const;
    int GetWorkspaceCount() const { return static_cast<int>(m_arrWorkspace.size()); }
    int FindWorkspaceIndex(const CWorkspace* workspace) const;
    win::CWnd* MDIGetActive() const;
    void ActivateChild(win::CWnd* child);
    void SetFocusedWorkspace(CWorkspace* workspace);
    CWorkspace* GetFocusedWorkspace() const { return m_pFocusedWorkspace; }
    win::BOOL IsLayoutRTL() const;
    void ClientToScreen(win::POINT* point) const;
    void ScreenToClient(win::POINT* point) const;

    virtual void UpdateContents();
    virtual CWorkspace* CreateWorkspace();
    virtual void FillBackground(win::CDC* dc, win::RECT rc);
    virtual void DrawClientArea(win::CDC* dc, win::RECT rc);
    virtual CSTKCommandBars* GetCommandBars() const;
    virtual void UpdateTheme();
    virtual win::CString GetItemText(win::CWnd* child) const;
    virtual win::COLORREF GetItemColor(const CSTKTabManagerItem* item) const;
    virtual win::HICON GetItemIcon(const CSTKTabManagerItem* item) const;
    virtual win::CString GetItemTooltip(const CSTKTabManagerItem* item) const;
    virtual CWorkspace* AddWorkspace(int index = -1);
    virtual CSTKTabManagerItem* AddItem(win::CWnd* child);
    virtual void UpdateFlags(CWorkspace* workspace);
    virtual win::BOOL OnBeforeItemClick(CSTKTabManagerItem*) { return win::TRUE; }

    // Group mode. The command is enabled for the active child's tab (given
    // back through item).
    win::BOOL IsWorkspaceCommandEnabled(win::UINT id, CSTKTabManagerItem** item = nullptr) const;
    void OnWorkspaceCommand(win::UINT id);
    void OnUpdateWorkspaceCommand(win::CCmdUI* cmdUI) const;
    // Moves the tab into the group (kind 2) or into a new group after it
    // (3 below, 4 to the right).
    void MoveItem(CSTKTabManagerItem* item, CWorkspace* workspace, int kind);
    // Every group's weight becomes its extent in pixels.
    void UpdateWeights();
    void SplitWeights(const win::RECT& splitter, const win::RECT& bounds, CWorkspace* first, CWorkspace* second);
    void TrackSplitter(int index, win::POINT pt);
    // Classifies a dragged tab's point (client coordinates).
    void TrackDrop(win::POINT pt, CSTKTabManagerItem* item);
    void BeginDragFeedback();
    void DrawDragFeedback(win::BOOL erase);
    void EndDragFeedback();
    virtual void ShowDropMenu(win::POINT pt);
    win::BOOL IsGroupsEnabled() const { return m_bGroupsEnabled; }
    win::BOOL IsHorizontalGroups() const { return m_bHorizontalGroups; }
    int GetDropKind() const { return m_nDropKind; }
    CWorkspace* GetDropWorkspace() const { return m_pDropWorkspace; }
    const win::RECT& GetDropRect() const { return m_rcDrop; }
    // The group command-bar control that shows the tabs instead (bound
    // when not NULL); the client then keeps exactly that group.
    void SetControlWorkspace(CWorkspace* workspace);
    CWorkspace* GetControlWorkspace() const { return m_pControlWorkspace; }
    // A press on a strip: synchronisation waits for the next idle message.
    void SuspendSyncUntilIdle() {
        m_bClickPending = win::TRUE;
        m_bSyncSuspended = win::TRUE;
    }
    // Saves or restores the groups: their split direction, weights and the
    // captions of their tabs. Restoring skips captions no open child has,
    // resets weights outside 0..100000 to equal shares and refuses more
    // than 64 groups (FALSE, the current groups kept).
    win::BOOL DoPropExchange(CSTKPropExchange* px);

    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;
    void Reposition() override;
    void CalcWindowRect(win::RECT* rect, win::UINT adjustType = adjustBorder) override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;

    win::BOOL m_bThemedBackground = win::TRUE;
    win::BOOL m_bFollowTheme = win::TRUE;
    win::BOOL m_bLayoutDisabled = win::FALSE;
    win::BOOL m_bPlainActivation = win::FALSE;
    win::BOOL m_bSkipNeighbourActivation = win::TRUE;
    win::BOOL m_bRightToLeft = win::FALSE;
    win::BOOL m_bAllowReorder = win::TRUE;
    win::BOOL m_bRubberBandSplitter = win::TRUE;
    // 0 at the end, 1 first, 2 after the selected tab.
    int m_nNewTabPosition = 0;
    int m_nSplitterWidth = 5;
    // How many times the client laid the frame out (Reposition).
    long m_nLayouts = 0;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    friend class CWorkspace;
    friend class CSingleWorkspace;

    void removeWorkspace(int index);
    void deleteWorkspaces();
    void releaseControlWorkspace();
    // Deletes the retired strips whose window is no longer handling a
    // message (all of them with `all`).
    void reapRetired(bool all);
    void activateNeighbour(CSTKTabManagerItem* item);
    void paintClient(win::HDC target, const win::RECT& rc);
    void layoutGroups(win::RECT* rect);
    void drawGroups(win::CDC* dc, const win::RECT& rc);
    win::LRESULT groupMouseMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void groupMouseMove(win::POINT pt);
    win::BOOL groupSetCursor();
    // The picture of a dragged tab that follows the pointer.
    void beginTabImage(CSTKTabManagerItem* item, win::POINT pt);
    void moveTabImage(win::POINT pt);
    void endTabImage();
    win::BOOL m_bTabImage = win::FALSE;
    win::CDC* m_pDragDC = nullptr;
    win::RECT m_rcLastDrag{};
    win::SIZE m_szLastDrag{};
    win::BOOL m_bDragLocked = win::FALSE;
    win::RECT m_rcDrop{};
    CWorkspace* m_pDropWorkspace = nullptr;
    int m_nDropKind = 0;
    win::BOOL m_bHorizontalGroups = win::TRUE;
    CWorkspace* m_pControlWorkspace = nullptr;
    win::HCURSOR m_hCursorVSplit = nullptr;
    win::HCURSOR m_hCursorHSplit = nullptr;
    win::HCURSOR m_hCursorDrop = nullptr;
    win::HCURSOR m_hCursorNoDrop = nullptr;

    win::BOOL m_bClickPending = win::FALSE;
    win::BOOL m_bSyncSuspended = win::FALSE;
    win::BOOL m_bRepositionPending = win::FALSE;
    win::BOOL m_bUpdating = win::FALSE;
    std::vector<CWorkspace*> m_arrWorkspace;
    win::CMDIFrameWnd* m_pFrame = nullptr;
    win::BOOL m_bRefreshing = win::FALSE;
    CSTKTabPaintManager* m_pPaintManager = nullptr;
    int m_nLastTheme = 0;
    CWorkspace* m_pFocusedWorkspace = nullptr;
    win::BOOL m_bGroupsEnabled = win::FALSE;
    win::DWORD m_dwFlags = 0;
    win::BOOL m_bWorkspaceShown = win::TRUE;
    win::BOOL m_bInUpdate = win::FALSE;
    CTabClientDropTarget* m_pDropTarget = nullptr;
    CSTKToolTipContext* m_pToolTipContext = nullptr;
    std::vector<CWorkspace*> m_arrRetired;
};

}  // namespace VNT
