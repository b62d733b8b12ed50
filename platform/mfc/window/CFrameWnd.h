// CFrameWnd: a frame holding control bars and a view.
//
// Commands route: the active view (then its document), the frame itself,
// then the application. Keys are offered to the frame's accelerator table
// in PreTranslateMessage (CWinThread walks from the target window up).
// Layout: RecalcLayout gives bars their parts through RepositionBars and
// WM_SIZEPARENT and the view (AFX_IDW_PANE_FIRST) the rest, at once;
// DelayRecalcLayout asks for it at the next idle update instead, where it
// runs once however often it was asked.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"

#include <vector>

namespace win {

class CControlBar;
class CDocument;
class CView;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// What a frame puts aside while print preview shows: its menu, its
// accelerators and which of its control bars were visible.
struct CPrintPreviewState {
    HMENU hMenu = nullptr;
    HACCEL hAccelTable = nullptr;
    std::vector<HWND> visibleBars;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr,
                DWORD exStyle = 0);
    // Menu, accelerators, icon and title (string resource, else the
    // application's name) of that id, from the application's resource
    // module; what the module lacks is left out.
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr);
    BOOL LoadAccelTable(const char* name);

    virtual void RecalcLayout(BOOL notify = TRUE);
    void DelayRecalcLayout(BOOL notify = TRUE);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view) { m_pViewActive = view; }
    CDocument* GetActiveDocument();

    // Entering print preview hides the menu, the accelerators and every
    // visible control bar, keeping them in the state; leaving brings them
    // back. The frame's own preview flag follows.
    virtual void OnSetPreviewMode(BOOL preview, CPrintPreviewState* state);
    BOOL IsInPreviewMode() const { return m_bPreviewMode; }

    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void SetTitle(const char* title) { m_strTitle = title; }
    const CString& GetTitle() const { return m_strTitle; }
    // The status text last set through WM_SETMESSAGESTRING (0: the idle prompt).
    UINT GetMessageStringId() const { return m_nIDLastMessage; }

    BOOL IsFrameWnd() const override { return TRUE; }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    static const RECT rectDefault;
    HACCEL m_hAccelTable = nullptr;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    virtual void OnIdleUpdateCmdUI();
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
    // Frames are owned by their windows: the object goes with the window.
    void PostNcDestroy() override { delete this; }

    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    BOOL m_bInRecalcLayout = FALSE;
    BOOL m_bLayoutPending = FALSE;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;
    HMENU m_hMenuDefault = nullptr;
    BOOL m_bPreviewMode = FALSE;
};

}  // namespace win
