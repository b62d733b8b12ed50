// CFrameWnd: a frame holding control bars and a view.
//
// Commands route: the active view (then its document), the frame itself,
// then the application. Keys are offered to the frame's accelerator table
// in PreTranslateMessage (CWinThread walks from the target window up).
// Layout: RecalcLayout gives bars their parts through RepositionBars and
// WM_SIZEPARENT and the view (AFX_IDW_PANE_FIRST) the rest, at once;
// DelayRecalcLayout asks for it at the next idle update instead, where it
// runs once however often it was asked.
//
// Documents: a frame made with a CCreateContext (LoadFrame's or Create's
// last argument, reaching WM_CREATE as lpCreateParams) makes the context's
// view as its pane (OnCreateClient). InitialUpdateFrame picks the active
// view, sends WM_INITIALUPDATE to every view inside and shows the frame.
// WM_CLOSE asks the active document: CanCloseFrame, and when the frame shows
// the document's last views the document closes (frames included); closing
// the application's main window saves and closes every document first.
// Activation: the frame tells the floating windows it owns through
// WM_FLOATSTATUS (FS_ACTIVATE / FS_DEACTIVATE) when its own activation
// changes, except when the activation goes to one of them.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/DropFiles.h"

#include <vector>

namespace win {

class CCmdUI;
class CControlBar;
class CDocument;
class CView;
struct CCreateContext;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// What a frame puts aside while print preview shows: its menu, its
// accelerators and which of its control bars were visible.
struct CPrintPreviewState {
    HMENU hMenu = nullptr;
    HACCEL hAccelTable = nullptr;
    std::vector<HWND> visibleBars;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr,
                DWORD exStyle = 0, CCreateContext* context = nullptr);
    // Menu, accelerators, icon and title (string resource, else the
    // application's name) of that id, from the application's resource
    // module; what the module lacks is left out.
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    BOOL LoadAccelTable(const char* name);

    virtual void RecalcLayout(BOOL notify = TRUE);
    void DelayRecalcLayout(BOOL notify = TRUE);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

    CView* GetActiveView() const { return m_pViewActive; }
    // With notify, the old view and the new one get OnActivateView.
    void SetActiveView(CView* view, BOOL notify = TRUE);
    // The document of the active frame's active view.
    CDocument* GetActiveDocument();
    // The frame whose view is active: this one (an MDI frame answers its
    // active child).
    virtual CFrameWnd* GetActiveFrame() { return this; }

    // Makes a view of the context's class as a pane with that id.
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    virtual void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    virtual void ActivateFrame(int cmdShow = -1);
    // Sends WM_FLOATSTATUS with the flags to the top-levels it owns.
    void NotifyFloatingWindows(DWORD flags);

    // Entering print preview hides the menu, the accelerators and every
    // visible control bar, keeping them in the state; leaving brings them
    // back. The frame's own preview flag follows.
    virtual void OnSetPreviewMode(BOOL preview, CPrintPreviewState* state);
    BOOL IsInPreviewMode() const { return m_bPreviewMode; }

    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void SetTitle(const char* title) { m_strTitle = title; }
    const CString& GetTitle() const { return m_strTitle; }
    // The menu the frame was made with.
    HMENU GetDefaultMenu() const { return m_hMenuDefault; }
    // The status text last set through WM_SETMESSAGESTRING (0: the idle prompt).
    UINT GetMessageStringId() const { return m_nIDLastMessage; }

    BOOL IsFrameWnd() const override { return TRUE; }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    static const RECT rectDefault;
    HACCEL m_hAccelTable = nullptr;
    // The resource id the frame was loaded from (0 for a frame made by Create).
    UINT m_nIDHelp = 0;
    // Context-help mode: the user is picking what to get help on.
    BOOL m_bHelpMode = FALSE;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    int OnCreateHelper(LPCREATESTRUCT cs, CCreateContext* context);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    void OnClose();
    // Files dropped from another program (DragAcceptFiles): the frame comes
    // to the front and each file opens as File > Open opens it.
    virtual void OnDropFiles(HDROP drop);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    virtual void OnIdleUpdateCmdUI();
    // The status bar's key indicators show while their key is toggled on.
    void OnUpdateKeyIndicator(CCmdUI* ui);
    // TTN_GETDISPINFO that no handler answered: the tip of the command is
    // the part after "\n" of its string resource.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
    // Frames are owned by their windows: the window holds a reference
    // (each message handled holds one more), so the object goes with the
    // window, once its handlers are done.
    void PostNcDestroy() override { InternalRelease(); }

    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    BOOL m_bInRecalcLayout = FALSE;
    BOOL m_bLayoutPending = FALSE;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;
    HMENU m_hMenuDefault = nullptr;
    BOOL m_bPreviewMode = FALSE;

    DECLARE_MESSAGE_MAP()
};

// Creates the window of an object that its window owns (frames, views); on
// failure the object is freed whether or not a window was made.
template <class Create>
bool AfxCreateOwnedWindow(CCmdTarget* object, Create create) {
    object->InternalAddRef();
    const ULONG held = object->m_dwRef;
    const bool ok = create();
    // A window that was made and destroyed gave its reference up already.
    if (!ok && object->m_dwRef == held)
        object->InternalRelease();
    object->InternalRelease();
    return ok;
}

}  // namespace win
