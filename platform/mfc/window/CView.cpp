/*
 * Ties a window to a document and to the frame around it. Creation joins the document named in the
 * create context, and painting and unhandled commands are then passed on to drawing overrides and
 * to that document. Destruction runs the other way: the frame drops its active view, the document
 * drops the view, and the window's reference is released last. Reference counts taken around each
 * message keep both objects alive through handlers that close them.
 */
#include "platform/mfc/window/CView.h"

#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"

namespace win {

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
    // Covers a view whose window never came to be, since PostNcDestroy does not run for it.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    return TRUE;
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // The view's own map is tried first, so a view can override a command its document also
    // handles.
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The view and its document stay whole until the handler is done, even
    // when it closes them.
    CDocument* document = m_pDocument;
    InternalAddRef();
    if (document)
        document->InternalAddRef();
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    // Releases the pointer saved before the call, because the handler may have changed
    // m_pDocument. The view's release comes last and may delete it, so only the local result is
    // used afterwards.
    if (document)
        document->InternalRelease();
    InternalRelease();
    return result;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
    // A failed default creation returns before the view has joined a document.
    if (Default() == -1)
        return -1;
    if (cs && cs->lpCreateParams) {
        auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
        if (context->m_pCurrentDoc)
            context->m_pCurrentDoc->AddView(this);
    }
    return 0;
}

void CView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    Default();
}

void CView::PostNcDestroy() {
    // Must precede the release below, which may delete this object.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    InternalRelease();  // the window's reference
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { InvalidateRect(m_hWnd, nullptr, TRUE); }

void CView::OnActivateView(BOOL activate, CView*, CView*) {
    // The view takes the focus when its top-level is the active window.
    if (activate && GetActiveWindow() == GetAncestor(m_hWnd, GA_ROOT) && GetFocus() != m_hWnd &&
        !IsChild(m_hWnd, GetFocus()))
        SetFocus(m_hWnd);
}

void CView::ActivateOnPress() {
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    HWND self = m_hWnd;
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
        CMDIFrameWnd* mdiFrame = child->GetMDIFrame();
        if (mdiFrame && mdiFrame->MDIGetActive() != child)
            child->MDIActivate();
    }
    // MDIActivate can run handlers that destroy this window, so the saved handle must still map to
    // this view before the frame is given it.
    if (FromHandlePermanent(self) == this && frame->GetActiveView() != this)
        frame->SetActiveView(this);
}

BOOL CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_MOUSEACTIVATE) {
        // A press makes this the active view of its frame (a pane of a
        // splitter, for one) and its frame the active child of an MDI frame.
        HWND self = m_hWnd;
        const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
        // The test below reads *result, so an unhandled message needs the default answer first.
        if (!handled)
            *result = DefWindowProc(message, wParam, lParam);
        if (FromHandlePermanent(self) == this && *result != MA_NOACTIVATE && *result != MA_NOACTIVATEANDEAT)
            ActivateOnPress();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace win
