/*
 * Runs a document frame inside an MDI client window. Creation, activation and destruction are
 * requested from the client by message, and the client's WM_MDIACTIVATE comes back through
 * OnWndMsg to switch the menu, the view and the frame title. Handlers called on the way may
 * destroy the window and delete the object, so several methods save the window handle first and
 * check it before touching members again.
 */
#include "platform/mfc/window/CMDIChildWnd.h"

#include "platform/comctl/mdi/MdiClient.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/Resources.h"
#include "platform/res/Strings.h"
#include "platform/window/Messaging.h"
#include "platform/window/Menus.h"
#include "platform/window/Painting.h"

#include <string>

namespace win {

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    // WS_CHILD is forced here, so a caller's style that leaves it out still produces a child of
    // the client.
    cs.style |= WS_CHILD;
    return TRUE;
}

BOOL CMDIChildWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context) {
    if (m_hWnd)
        return FALSE;
    // With no parent named, the application's main window serves, provided it is an MDI frame;
    // otherwise the cast gives null and the next check fails the call.
    if (!parent) {
        CWinApp* app = AfxGetApp();
        parent = app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
    }
    if (!parent || !parent->m_hWndMDIClient || !IsWindow(parent->m_hWndMDIClient))
        return FALSE;
    CREATESTRUCT cs;
    cs.lpszClass = className;
    cs.lpszName = title;
    cs.style = static_cast<LONG>(style);
    // Only the left edge is compared, so a rectangle sharing that value with rectDefault gets
    // default placement whatever its other edges are.
    if (rect.left == rectDefault.left) {
        cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    } else {
        cs.x = rect.left;
        cs.y = rect.top;
        cs.cx = rect.right - rect.left;
        cs.cy = rect.bottom - rect.top;
    }
    cs.hwndParent = parent->m_hWndMDIClient;
    cs.lpCreateParams = context;
    // The override may still change class, title, style, position and size, because these are
    // copied into the MDI structure afterwards. Changes to hwndParent or lpCreateParams have no
    // effect: the message goes to the parent's client and carries the original context.
    if (!PreCreateWindow(cs) || !cs.lpszClass)
        return FALSE;
    m_strTitle = title;
    m_hWndClient = parent->m_hWndMDIClient;
    MDICREATESTRUCT mcs;
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName;
    mcs.hOwner = cs.hInstance;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    mcs.style = static_cast<DWORD>(cs.style);
    mcs.lParam = reinterpret_cast<LPARAM>(context);
    // The hook must be in place before the send, because the window is created while SendMessage
    // runs. The structure can live on the stack for the same reason.
    AfxWindowCreateHook hook(this);
    HWND hwnd =
        reinterpret_cast<HWND>(::win::SendMessage(m_hWndClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    return hwnd != nullptr;
}

BOOL CMDIChildWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
    CWinApp* app = AfxGetApp();
    HINSTANCE module = app ? app->m_hInstance : nullptr;
    std::string title;
    loadStringText(module, idResource, &title);
    // Only the part before the first line break is the title: "Report\nDoc" gives "Report".
    // Without a break, find answers npos and the whole string stays.
    title = title.substr(0, title.find('\n'));
    auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!Create(nullptr, title.c_str(), style & ~FWS_ADDTOTITLE, rectDefault, frame, context))
        return FALSE;
    m_nIDHelp = idResource;
    // These are set after Create returns, so creation handlers cannot count on the template's menu
    // being here yet. The accelerator table is loaded by this frame's own resource id; the
    // template's table only decides whether to load one.
    if (context && context->m_pNewDocTemplate) {
        m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
        if (!m_hAccelTable && context->m_pNewDocTemplate->m_hAccelTable)
            LoadAccelTable(MAKEINTRESOURCE(idResource));
    }
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT cs) {
    // The create parameter of an MDI child is the MDICREATESTRUCT, not the context itself; Create
    // put the context in its lParam, so it takes two steps to reach it.
    const auto* mcs = cs ? static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
    m_hWndClient = ::win::GetParent(m_hWnd);
    return OnCreateHelper(cs, mcs ? reinterpret_cast<CCreateContext*>(mcs->lParam) : nullptr);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // The window chain is child, client, frame, so the frame is the client's parent. The answer is
    // null when that window has no permanent wrapper or is not a CMDIFrameWnd.
    HWND client = m_hWndClient ? m_hWndClient : ::win::GetParent(m_hWnd);
    return dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::win::GetParent(client)));
}

void CMDIChildWnd::sendToClient(UINT message) {
    if (m_hWndClient)
        ::win::SendMessage(m_hWndClient, message, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate() { sendToClient(WM_MDIACTIVATE); }
void CMDIChildWnd::MDIDestroy() { sendToClient(WM_MDIDESTROY); }
void CMDIChildWnd::MDIMaximize() { sendToClient(WM_MDIMAXIMIZE); }
void CMDIChildWnd::MDIRestore() { sendToClient(WM_MDIRESTORE); }

BOOL CMDIChildWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // Kept in a local because the object may be gone after MDIDestroy; from there on no member may
    // be read. A window that survived the request is destroyed directly.
    HWND self = m_hWnd;
    if (m_hWndClient && IsWindow(m_hWndClient))
        MDIDestroy();  // may delete this object
    if (IsWindow(self))
        return ::win::DestroyWindow(self);
    return TRUE;
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
    HWND self = m_hWnd;
    // SW_SHOWNORMAL would restore a maximized child, so it and the default -1 become SW_SHOW,
    // which keeps the present size and state.
    ShowWindow(cmdShow == -1 || cmdShow == SW_SHOWNORMAL ? SW_SHOW : cmdShow);
    if (FromHandlePermanent(self) == this)
        MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    CDocument* document = GetActiveDocument();
    const std::string text = addToTitle && document ? document->GetTitle().str() : m_strTitle.str();
    // The caption is set and redrawn only when the text differs, which avoids flicker on repeated
    // updates. The client's menu and the frame's title are refreshed either way.
    if (windowText(m_hWnd) != text) {
        SetWindowText(text.c_str());
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
    if (m_hWndClient && IsWindow(m_hWndClient))
        ::win::SendMessage(m_hWndClient, WM_MDIREFRESHMENU, 0, 0);
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameTitle(addToTitle);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG*) {
    // The MDI frame translates the active child's keys.
    return FALSE;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL activate, BOOL noneLeft) {
    CMDIFrameWnd* frame = GetMDIFrame();
    // The client is told even when the frame shows no menu: a menu bar that
    // took the frame's menu watches the client for the active document's.
    if (!frame || !frame->m_hWnd)
        return;
    // The menu stays null when this child loses activation to another one, and nothing is sent.
    // Going from A to B, A comes with FALSE, FALSE and sends nothing, then B comes with TRUE and
    // sends its own menu, so the default menu does not show in between.
    HMENU menu = nullptr;
    if (activate)
        menu = m_hMenuShared;
    else if (noneLeft)
        menu = frame->GetDefaultMenu();
    if (menu)
        frame->MDISetMenu(menu, frame->GetWindowMenuPopup(menu));
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd*) {
    HWND self = m_hWnd;
    OnUpdateFrameMenu(activate, !activate && !activateWnd);
    // Updating the menu and telling the view both run outside code that may destroy this child,
    // hence the same check after each.
    if (FromHandlePermanent(self) != this)
        return;
    if (CView* view = GetActiveView())
        view->OnActivateView(activate, view, view);
    if (FromHandlePermanent(self) != this)
        return;
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameTitle(TRUE);
}

BOOL CMDIChildWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_MDIACTIVATE) {
        HWND self = m_hWnd;
        HWND losing = reinterpret_cast<HWND>(wParam), gaining = reinterpret_cast<HWND>(lParam);
        *result = DefWindowProc(message, wParam, lParam);
        // The default processing runs first and may end this child, so the permanent map is asked
        // again. WM_MDIACTIVATE reaches both children with the same pair of handles; comparing the
        // gaining one with this window tells which side this is.
        if (FromHandlePermanent(self) == this)
            OnMDIActivate(gaining == self, FromHandle(gaining), FromHandle(losing));
        return TRUE;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace win
