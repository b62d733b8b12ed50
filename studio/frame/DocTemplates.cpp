/*
 * Creates studio documents with their frames and views, and undoes a creation that stops half-way.
 * Both the document manager's File New and OpenPlayDocument go through the template's
 * OpenDocumentFile, which makes the document, then its frame, then loads or initialises the
 * content. A failure travels by two routes: a failed step leaves its text in the template, while
 * an error raised in a view waits in the pending document error. Callers therefore clear the
 * pending error before creating and rethrow it afterwards.
 */
#include "studio/frame/DocTemplates.h"

#include "studio/frame/CVantorApp.h"
#include "studio/frame/CVantorDoc.h"
#include "studio/frame/CVantorView.h"
#include "studio/frame/DocumentErrors.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Messaging.h"
#include "documentgame/ActiveDocView.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Windows.h"

#include <stdexcept>

namespace VNT {

using win::CMDIChildWnd;

using win::BOOL;
using win::FALSE;
using win::TRUE;
using win::UINT;

using win::CView;

IMPLEMENT_DYNCREATE(CNo3DView, CView)
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CVntChildFrame, CChildFrame)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

win::BOOL CChildFrame::PreCreateWindow(win::CREATESTRUCT& cs) {
    // The window opens at the MDI client's origin. Its size stays the MDI
    // client's default: a window as large as the coordinates allow would
    // give the game's drawing surface that size before it is maximised.
    cs.x = 0;
    cs.y = 0;
    if (!CMDIChildWnd::PreCreateWindow(cs))
        return FALSE;
    // Set after the base call, so the base cannot replace it. It keeps the frame's own painting
    // from drawing over its child windows.
    cs.style |= win::WS_CLIPCHILDREN;
    return TRUE;
}

// The base call comes first because it creates the view that is looked up below as the first pane.
// Returning -1 makes the window's creation fail.
int CChildFrame::OnCreate(win::LPCREATESTRUCT cs) {
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    m_hMenuShared = nullptr;
    // With FALSE the call gives this window's own copy of the system menu, so the deletions leave
    // other windows' menus alone.
    if (const win::HMENU system = win::GetSystemMenu(m_hWnd, FALSE))
        for (const UINT command : {win::SC_RESTORE, win::SC_MINIMIZE, win::SC_MAXIMIZE, win::SC_MOVE, win::SC_SIZE})
            win::DeleteMenu(system, command, win::MF_BYCOMMAND);
    if (const win::HWND view = win::GetDlgItem(m_hWnd, win::AFX_IDW_PANE_FIRST)) {
        const auto style = win::GetWindowLongPtr(view, win::GWL_STYLE);
        const auto exStyle = win::GetWindowLongPtr(view, win::GWL_EXSTYLE);
        win::SetWindowLongPtr(view, win::GWL_STYLE, style & ~static_cast<win::LONG_PTR>(win::WS_BORDER));
        win::SetWindowLongPtr(view, win::GWL_EXSTYLE, exStyle & ~static_cast<win::LONG_PTR>(win::WS_EX_CLIENTEDGE));
        // Windows caches frame metrics, so the changed border styles take effect only with
        // SWP_FRAMECHANGED. The other flags keep position, size and Z order, which is why the
        // zeros are ignored.
        win::SetWindowPos(view, nullptr, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
    }
    return 0;
}

void CChildFrame::ActivateFrame(int cmdShow) {
    const win::HWND client = win::GetParent(m_hWnd);
    // GW_CHILD gives the child at the top of the client's Z order. The test is thus about this
    // frame's place there, not a count of documents.
    const bool first = client && win::GetWindow(client, win::GW_CHILD) == m_hWnd;
    CMDIChildWnd::ActivateFrame(first ? win::SW_SHOWMAXIMIZED : cmdShow);
    if (first)
        MDIMaximize();
}

// Returns a reference, so an assignment to the result replaces the class. A template reads it once
// in its constructor, so a replacement has to come before that.
win::CRuntimeClass*& no3DViewClass() {
    static win::CRuntimeClass* viewClass = RUNTIME_CLASS(CNo3DView);
    return viewClass;
}

namespace {

const char kFailedToCreate[] = "Failed to create empty document.";

}  // namespace

// The main frame comes first because the base class then makes a child frame that lives inside it.
// An application object of another type skips that step.
win::CFrameWnd* CVntDocTemplate::CreateNewFrame(win::CDocument* document, win::CFrameWnd* other) {
    if (auto* app = dynamic_cast<CVantorApp*>(win::AfxGetApp()))
        app->CreateMainFrame(win::TRUE);
    return CMultiDocTemplate::CreateNewFrame(document, other);
}

CVntPlayDocTemplate::CVntPlayDocTemplate(bool no3D)
    : CVntDocTemplate(kPlaceTemplateResource, RUNTIME_CLASS(CVantorDoc), RUNTIME_CLASS(CVntChildFrame),
                      no3D ? no3DViewClass() : RUNTIME_CLASS(CVantorView)) {
    // Newline-separated fields in the framework's fixed order: the fourth is the file dialog's
    // filter text and the fifth the suffix. A field can be emptied but not dropped, or the later
    // ones shift.
    m_strDocStrings = "VANTOR\nPlace\nPlace\nPlaces (*.vntl)\n.vntl\nVantor.Level\nVantor.Level";
}

// Forgets the automation document when it closes, so that OpenPlayDocument makes a new one instead
// of using a dangling pointer.
void CVntPlayDocTemplate::RemoveDocument(win::CDocument* document) {
    CVntDocTemplate::RemoveDocument(document);
    if (document == play)
        play = nullptr;
}

win::CDocument* CVntPlayDocTemplate::OpenDocumentFile(const char* path, win::BOOL makeVisible) {
    failure.clear();
    win::CDocument* document = CreateNewDocument();
    if (!document) {
        failure = "CDocTemplate::CreateNewDocument returned NULL";
        win::AfxMessageBox(kFailedToCreate, win::MB_OK);
        return nullptr;
    }
    // While the flag is off, a frame that fails and takes its view down cannot delete the document
    // with it. The document is still needed afterwards, either to go on or to be closed
    // explicitly.
    const win::BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = win::FALSE;
    win::CFrameWnd* frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        failure = "CreateNewFrame returned NULL";
        win::AfxMessageBox(kFailedToCreate, win::MB_OK);
        RemoveDocument(document);
        document->OnCloseDocument();
        return nullptr;
    }
    if (path) {
        if (!document->OnOpenDocument(path)) {
            failure = "CDocument::OnNewDocument returned FALSE (v2)";
            // Auto-delete is restored by now, so destroying the frame and its view also closes the
            // document. A separate close here would be a second one.
            frame->DestroyWindow();
            return nullptr;
        }
        document->SetPathName(path);
    } else {
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            failure = "CDocument::OnNewDocument returned FALSE";
            frame->DestroyWindow();
            return nullptr;
        }
        // Counted only after success, so a failed attempt does not use up an untitled number.
        ++m_nUntitledCount;
    }
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}

win::CDocument* CVntPlayDocTemplate::OpenPlayDocument() {
    if (play) {
        // Asked before anything changes: a cancelled save leaves the document and its game as they
        // were.
        if (!play->SaveModified())
            throw std::runtime_error("User cancelled");
        SetDefaultTitle(play);
        if (!play->OnNewDocument())
            throw std::runtime_error("CDocument::OnNewDocument returned FALSE");
        // The same document now has a new game, so activating it again makes its followers bind to
        // that game.
        if (ActiveDocView::activeDocument() == play)
            ActiveDocView::setActiveDocument(true, play);
        for (win::POSITION p = play->GetFirstViewPosition(); p;) {
            win::CView* view = play->GetNextView(p);
            if (view && view->m_hWnd)
                win::SendMessage(view->m_hWnd, win::WM_INITIALUPDATE, 0, 0);
        }
        return play;
    }
    // An error left by an earlier creation would otherwise be taken for a failure of this one.
    clearDocumentError();
    win::CDocument* document = OpenDocumentFile(nullptr, win::TRUE);
    try {
        // A view can fail although a document was returned, so this check comes before the null
        // test. Its text also wins over the template's own.
        rethrowDocumentError();
    } catch (const std::exception&) {
        win::AfxMessageBox(kFailedToCreate, win::MB_OK);
        if (document)
            document->OnCloseDocument();
        throw;
    }
    if (!document)
        throw std::runtime_error(failure.empty() ? "OpenDocumentFile returned NULL" : failure);
    // Remembered only once every check has passed, so a failed document is never handed out later.
    play = document;
    return play;
}

CIDEDocManager::CIDEDocManager(bool no3D) : studio(new CVntPlayDocTemplate(no3D)) { AddDocTemplate(studio); }

void CIDEDocManager::OnFileNew() {
    clearDocumentError();
    win::CDocument* document = nullptr;
    try {
        // Assigned before the pending error is rethrown, so the handler can close a document whose
        // view failed.
        document = studio->OpenDocumentFile(nullptr);
        rethrowDocumentError();
    } catch (const std::exception& e) {
        reportException(e);
        win::AfxMessageBox(kFailedToCreate, win::MB_OK);
        if (document)
            document->OnCloseDocument();
    }
}

}  // namespace VNT
