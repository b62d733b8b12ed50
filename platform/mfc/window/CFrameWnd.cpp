/*
 * Carries a frame window from creation through layout, command routing and title upkeep to
 * closing. Creation runs through WM_CREATE, where the base handling comes first, then the
 * context's view is made as the pane, then the bars and the view are laid out. Much of the rest
 * hangs on the active view pointer: commands, focus, the caption and the close decision all start
 * from it. Handlers can destroy the frame while one of its methods is running, so several methods
 * keep the window handle in a local and check it before touching members again.
 */
#include "platform/mfc/window/CFrameWnd.h"

#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/mfc/window/CStatusBar.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/TextBoxKeys.h"
#include "platform/res/ImageResources.h"
#include "platform/res/MenuResources.h"
#include "platform/res/Resources.h"
#include "platform/res/Strings.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Messaging.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Painting.h"

#include <algorithm>
#include <string>
#include <vector>

namespace win {

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

namespace {
constexpr int kVkNumLock = 0x90;
constexpr int kVkScrollLock = 0x91;
constexpr int CW_USEDEFAULT_VALUE = static_cast<int>(0x80000000);
}  // namespace

// The default marker in left is the only field Create tests; the zeros are never used as a size.
const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT_VALUE, CW_USEDEFAULT_VALUE, 0, 0};

CFrameWnd::CFrameWnd() { AfxRegisterFrame(this); }

// The object can outlive its window, so what is left here is bookkeeping: the frame list, the
// accelerator table it still holds, and the thread's main window pointer, which would otherwise
// dangle.
CFrameWnd::~CFrameWnd() {
    AfxUnregisterFrame(this);
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this)
        thread->m_pMainWnd = nullptr;
}

// A class name given by the caller is kept; without one the frame gets a registered class that
// receives double clicks.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    return TRUE;
}

// Loads the menu before the window exists and fails early when a named menu is missing. A
// rectangle of {10, 20, 110, 70} becomes position 10, 20 and size 100 by 50.
BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                       const char* menuName, DWORD exStyle, CCreateContext* context) {
    HMENU menu = nullptr;
    if (menuName) {
        CWinApp* app = AfxGetApp();
        menu = LoadMenu(app ? app->m_hInstance : nullptr, menuName);
        if (!menu)
            return FALSE;
    }
    // Title and default menu are stored before CreateEx because WM_CREATE handlers run inside that
    // call and may ask for them.
    m_strTitle = title;
    m_hMenuDefault = menu;
    // The default rectangle: a 640x480 frame at the origin.
    int x = 0, y = 0, cx = 640, cy = 480;
    if (rect.left != CW_USEDEFAULT_VALUE) {
        x = rect.left;
        y = rect.top;
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    if (!CreateEx(exStyle, className, title, style, x, y, cx, cy, parent ? parent->m_hWnd : nullptr, menu, context)) {
        if (menu)
            DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(const char* name) {
    if (m_hAccelTable)
        return FALSE;  // one table per frame
    CWinApp* app = AfxGetApp();
    m_hAccelTable = LoadAccelerators(app ? app->m_hInstance : nullptr, name);
    return m_hAccelTable != nullptr;
}

// Gathers the resources that share one id and hands them to Create. Only a failing Create makes it
// fail: a missing title, menu, icon or accelerator table is tolerated.
BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
    CWinApp* app = AfxGetApp();
    HINSTANCE module = app ? app->m_hInstance : nullptr;
    std::string title;
    if (!loadStringText(module, idResource, &title) && app && app->m_pszAppName)
        title = app->m_pszAppName;
    // The title resource may hold the document strings after '\n'.
    title = title.substr(0, title.find('\n'));
    // The menu comes with the window, so that what WM_CREATE makes (a bar
    // taking the menu's place) finds it there.
    HMENU probe = LoadMenu(module, MAKEINTRESOURCE(idResource));
    // The menu is loaded here only to learn whether it exists, since Create treats a named but
    // missing menu as an error. Create loads its own copy, so this one is freed.
    if (probe)
        DestroyMenu(probe);
    // A frame with an icon of that id gets a class of its own showing it.
    HICON icon = LoadIcon(module, MAKEINTRESOURCE(idResource));
    const char* className = icon ? AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, icon) : nullptr;
    // FWS_ADDTOTITLE is a request to the frame and not a window style, so it is masked out here
    // and acted on once the window exists.
    if (!Create(className, title.c_str(), style & ~FWS_ADDTOTITLE, rectDefault, parent,
                probe ? MAKEINTRESOURCE(idResource) : nullptr, 0, context))
        return FALSE;
    m_nIDHelp = idResource;
    LoadAccelTable(MAKEINTRESOURCE(idResource));
    if (style & FWS_ADDTOTITLE)
        OnUpdateFrameTitle(TRUE);
    return TRUE;
}

CDocument* CFrameWnd::GetActiveDocument() {
    CFrameWnd* frame = GetActiveFrame();
    CView* view = frame ? frame->GetActiveView() : nullptr;
    return view ? view->GetDocument() : nullptr;
}

// The pointer changes before either view is told, so a handler that asks for the active view sees
// the new one. If the old view's handler activates yet another view, the test before the second
// call keeps this view from being told it is active when it no longer is.
void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = m_pViewActive;
    if (view == old)
        return;
    m_pViewActive = view;
    if (notify && old)
        old->OnActivateView(FALSE, view, old);
    if (notify && view && m_pViewActive == view)
        view->OnActivateView(TRUE, view, old);
}

// Returns null when there is no view class, when the class does not make a window object, or when
// the window cannot be created. In the last case AfxCreateOwnedWindow has dropped the object, so
// it must not be deleted here.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    const bool ok = AfxCreateOwnedWindow(view, [&] {
        // The empty rectangle is enough, because OnCreateHelper runs RecalcLayout right after the
        // client is made and that gives the view its size.
        return view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, id, context) != FALSE;
    });
    return ok ? view : nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    return OnCreateHelper(cs, cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr);
}

// Returning -1 from WM_CREATE makes the window creation fail, so a view that cannot be made also
// fails the frame's Create. Layout comes last because it needs the pane to exist.
int CFrameWnd::OnCreateHelper(LPCREATESTRUCT cs, CCreateContext* context) {
    if (Default() == -1)
        return -1;
    if (!OnCreateClient(cs, context))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (context && context->m_pNewViewClass && !CreateView(context, AFX_IDW_PANE_FIRST))
        return FALSE;
    return TRUE;
}

namespace {

// The first view with the pane id inside the window, depth first.
CView* firstPaneView(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == static_cast<int>(AFX_IDW_PANE_FIRST))
            if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(child)))
                return view;
        if (CView* inner = firstPaneView(child))
            return inner;
    }
    return nullptr;
}

}  // namespace

// The order matters: the views get their initial update while the frame is not yet activated, then
// the frame is shown, and only then is the active view told it is active. With makeVisible FALSE
// the view is picked but neither updated nor notified.
void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
    HWND self = m_hWnd;
    CView* view = m_pViewActive;
    // Chosen without notification, since OnActivateView follows below once the view has had its
    // initial update.
    if (!view && (view = firstPaneView(m_hWnd)))
        SetActiveView(view, FALSE);
    if (makeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        // An update handler may have closed the frame. Looking up the saved handle and comparing
        // pointers detects that without reading any member.
        if (FromHandlePermanent(self) != this)
            return;
        ActivateFrame();
        if (FromHandlePermanent(self) != this)
            return;
        if (m_pViewActive)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
    if (document && FromHandlePermanent(self) == this)
        OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow) { ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow); }

void CFrameWnd::NotifyFloatingWindows(DWORD flags) {
    // The owned windows are collected first because a WM_FLOATSTATUS handler may destroy or
    // reorder top-level windows, which would upset a walk in progress. IsWindow then skips those
    // that went away meanwhile.
    std::vector<HWND> owned;
    for (HWND top = GetWindow(GetDesktopWindow(), GW_CHILD); top; top = GetWindow(top, GW_HWNDNEXT))
        if (GetWindow(top, GW_OWNER) == m_hWnd)
            owned.push_back(top);
    for (HWND top : owned)
        if (IsWindow(top))
            ::win::SendMessage(top, WM_FLOATSTATUS, flags, 0);
}

void CFrameWnd::OnDropFiles(HDROP drop) {
    SetActiveWindow(m_hWnd);
    const std::vector<std::string> files = droppedFiles(drop);
    // The paths are already copied into strings, so the drop handle can be released before the
    // documents open.
    DragFinish(drop);
    if (CWinApp* app = AfxGetApp())
        for (const std::string& path : files)
            app->OpenDocumentFile(path.c_str());
}

// A refusal from CanCloseFrame or SaveAllModified leaves everything open. After that there are
// three ways out: the main window closes all documents, a document's last frame closes through the
// document, and any other frame just destroys its own window.
void CFrameWnd::OnClose() {
    HWND self = m_hWnd;
    CDocument* document = GetActiveDocument();
    if (document && !document->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Closing the main window saves and closes every document first.
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        // Closing the documents may already have destroyed this window along with their frames,
        // hence the test on the saved handle.
        if (IsWindow(self))
            ::win::DestroyWindow(self);
        return;
    }
    if (document && document->m_bAutoDelete) {
        // With one view here and another in a second frame, the document must survive, so only
        // this window is destroyed.
        bool elsewhere = false;
        for (POSITION p = document->GetFirstViewPosition(); p;)
            if (CView* view = document->GetNextView(p); view->GetParentFrame() != this)
                elsewhere = true;
        if (!elsewhere) {
            // The last frame of the document: closing the document takes
            // the frame with it.
            document->PreCloseFrame(this);
            document->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The extra reference keeps the object alive when a handler destroys the window. With only the
    // window's reference the count goes from 1 to 2 here, PostNcDestroy brings it to 1, and the
    // release below brings it to 0. Nothing may touch a member after that release, so the result
    // sits in a local.
    InternalAddRef();
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    InternalRelease();
    return result;
}

// A document titled "Notes" in a frame titled "Editor" gives "Notes - Editor"; with no document,
// or an untitled one, the frame's title stands alone. An unchanged caption is left as it is, which
// avoids a needless repaint.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    CString text;
    CDocument* document = GetActiveDocument();
    if (addToTitle && document && !document->GetTitle().IsEmpty()) {
        text = document->GetTitle();
        text += " - ";
    }
    text += m_strTitle;
    if (windowText(m_hWnd) == text.str())
        return;
    SetWindowText(text);
    // The caption shows the new title.
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (m_bInRecalcLayout || !m_hWnd)
        return;
    // Moving bars can lead back here, and the flag turns such nested calls into no-ops. The
    // pending flag is cleared before the bars move, so a DelayRecalcLayout made during the layout
    // still gets its run at the next idle.
    m_bInRecalcLayout = TRUE;
    m_bLayoutPending = FALSE;
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL) { m_bLayoutPending = TRUE; }

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
    if (!bar || !bar->m_hWnd)
        return;
    bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (delay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

// Entering and leaving must be given the same state object, as it holds what is to be restored. A
// call that repeats the current mode returns at once; otherwise a second entry would overwrite the
// saved menu and accelerators with null.
void CFrameWnd::OnSetPreviewMode(BOOL preview, CPrintPreviewState* state) {
    if (!state || !m_hWnd || preview == m_bPreviewMode)
        return;
    m_bPreviewMode = preview;
    if (preview) {
        state->hMenu = ::win::GetMenu(m_hWnd);
        ::win::SetMenu(m_hWnd, nullptr);
        state->hAccelTable = m_hAccelTable;
        // With no table set, PreTranslateMessage lets keys through untranslated during preview.
        m_hAccelTable = nullptr;
        state->visibleBars.clear();
        for (HWND child = ::win::GetWindow(m_hWnd, GW_CHILD); child; child = ::win::GetWindow(child, GW_HWNDNEXT))
            if (dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(child)) && ::win::IsWindowVisible(child)) {
                // Only bars visible at this moment are recorded, so one the user had hidden stays
                // hidden after preview.
                state->visibleBars.push_back(child);
                ::win::ShowWindow(child, SW_HIDE);
            }
    } else {
        ::win::SetMenu(m_hWnd, state->hMenu);
        m_hAccelTable = state->hAccelTable;
        for (HWND bar : state->visibleBars)
            if (::win::IsWindow(bar))
                ::win::ShowWindow(bar, SW_SHOWNOACTIVATE);
        state->visibleBars.clear();
    }
    RecalcLayout();
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* ui) {
    const int key = ui->m_nID == ID_INDICATOR_CAPS  ? VK_CAPITAL
                    : ui->m_nID == ID_INDICATOR_NUM ? kVkNumLock
                                                    : kVkScrollLock;
    // The low bit of GetKeyState is the toggle state; whether the key is held down is in the high
    // bit and does not matter here.
    ui->Enable((::win::GetKeyState(key) & 1) != 0);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    if (m_bLayoutPending)
        RecalcLayout();
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    // Keys a text box uses itself are let past before the accelerators can claim them.
    if (AfxIsTextBoxKey(msg))
        return FALSE;
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable)
        return TranslateAccelerator(m_hWnd, m_hAccelTable, msg);
    return FALSE;
}

// The first receiver that answers TRUE ends the route, so a view can take over a command that the
// frame or the application also handles.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    if (CView* view = m_pViewActive; view && view->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (CWnd::OnNotify(wParam, lParam, result))
        return TRUE;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->code != TTN_GETDISPINFO)
        return FALSE;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    UINT id = static_cast<UINT>(header->idFrom);
    // With TTF_IDISHWND the tool is named by its window handle, so the command id has to be read
    // from that window.
    if (info->uFlags & TTF_IDISHWND)
        id = static_cast<UINT>(::win::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    std::string text;
    CWinApp* app = AfxGetApp();
    if (id != 0 && loadStringText(app ? app->m_hInstance : nullptr, id, &text)) {
        const std::size_t newline = text.find('\n');
        // "Open a file\nOpen" gives the tip "Open"; a string without a newline gives an empty tip,
        // not its prompt.
        text = newline == std::string::npos ? std::string() : text.substr(newline + 1);
    }
    // One byte is kept back for the terminator, which string::copy does not write. Longer tips are
    // cut to fit.
    const std::size_t n = std::min(text.size(), sizeof info->szText - 1);
    text.copy(info->szText, n);
    info->szText[n] = '\0';
    info->lpszText = info->szText;
    *result = 0;
    return TRUE;
}

// Text in lParam wins over the string resource named by wParam, and 0 with no text means the idle
// prompt. The id is recorded even when there is no status bar, and the one before it is returned.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    const UINT previous = m_nIDLastMessage;
    m_nIDLastMessage = static_cast<UINT>(wParam);
    CWnd* status = GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR));
    if (status) {
        std::string text;
        if (lParam) {
            text = reinterpret_cast<const char*>(lParam);
        } else {
            CWinApp* app = AfxGetApp();
            const UINT id = wParam ? static_cast<UINT>(wParam) : AFX_IDS_IDLEMESSAGE;
            loadStringText(app ? app->m_hInstance : nullptr, id, &text);
            text = text.substr(0, text.find('\n'));  // the prompt, without the tip
        }
        status->SetWindowText(text.c_str());
    }
    return previous;
}

// Without an id of its own the message falls back to the tracking id, and if that is 0 too the
// idle prompt shows.
LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam) {
    return OnSetMessageString(wParam ? wParam : m_nIDTracking, lParam);
}

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SETFOCUS:
        // The focus goes on to the active view.
        if (m_pViewActive && m_pViewActive->m_hWnd && ::win::IsWindow(m_pViewActive->m_hWnd)) {
            ::win::SetFocus(m_pViewActive->m_hWnd);
            *result = 0;
            return TRUE;
        }
        break;
    case WM_ACTIVATE: {
        HWND self = m_hWnd;
        // Handlers and the default activation run first, so the floating windows hear of the
        // change only after the frame has dealt with it.
        const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
        if (!handled)
            *result = DefWindowProc(message, wParam, lParam);
        // The lookup has to come before GetStyle, which needs a live window. A frame that is
        // itself a child does not notify floating windows.
        if (FromHandlePermanent(self) != this || (GetStyle() & WS_CHILD))
            return TRUE;
        // Only the low word tells the activation state; the high word says whether the window is
        // minimized.
        const bool active = LOWORD(wParam) != WA_INACTIVE;
        HWND other = reinterpret_cast<HWND>(lParam);
        // Activation moving to a window this frame owns keeps its floating
        // windows active.
        if (!active && other && ::win::GetWindow(other, GW_OWNER) == self)
            return TRUE;
        NotifyFloatingWindows(active ? FS_ACTIVATE : FS_DEACTIVATE);
        return TRUE;
    }
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdateCmdUI();
        *result = 0;
        return TRUE;
    case WM_SETMESSAGESTRING: *result = OnSetMessageString(wParam, lParam); return TRUE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        *result = 0;
        return TRUE;
    case WM_POPMESSAGESTRING: *result = OnPopMessageString(wParam, lParam); return TRUE;
    default: break;
    }
    // Saved because a handler may destroy the window, after which the member could no longer
    // identify it.
    HWND hwnd = m_hWnd;
    const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
    // The frame lays itself out when its size changes (unless a handler
    // destroyed it).
    if (message == WM_SIZE && FromHandlePermanent(hwnd) == this)
        RecalcLayout();
    return handled;
}

}  // namespace win
