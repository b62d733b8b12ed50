/*
 * Opens documents into a single slot: the first call makes a document and a frame, and later calls
 * reuse both once SaveModified agrees. OpenDocumentFile fills the document only when it has a
 * frame, and finishes with InitialUpdateFrame. Two flags record what this call made, so that a
 * failure takes down its own document or frame and leaves a reused one standing.
 */
#include "platform/mfc/window/CSingleDocTemplate.h"

#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Input.h"

namespace win {

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT idResource, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                                       CRuntimeClass* viewClass)
    : CDocTemplate(idResource, documentClass, frameClass, viewClass) {}

// A further document is ignored while the list holds one, so the front of m_docList is the one
// OpenDocumentFile reuses.
void CSingleDocTemplate::AddDocument(CDocument* document) {
    if (m_docList.empty())
        CDocTemplate::AddDocument(document);
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* document) {
    CString name;
    document->SetTitle(GetDocString(name, docName) ? static_cast<const char*>(name) : "Untitled");
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
    CDocument* document = nullptr;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (!m_docList.empty()) {
        document = m_docList.front();
        if (!document->SaveModified())
            return nullptr;
        // The frame is found through the first view; a document without views leaves it null and
        // gets a new frame below.
        POSITION p = document->GetFirstViewPosition();
        if (CView* view = document->GetNextView(p))
            frame = view->GetParentFrame();
    } else {
        document = CreateNewDocument();
        if (!document) {
            AfxMessageBox("Failed to create empty document.", MB_OK);
            return nullptr;
        }
        created = true;
    }
    bool frameCreated = false;
    if (!frame) {
        // Auto-delete is off meanwhile, so that a frame failing half way does not delete the
        // document, which the failure branch still uses.
        const BOOL autoDelete = document->m_bAutoDelete;
        document->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(document, nullptr);
        document->m_bAutoDelete = autoDelete;
        if (!frame) {
            AfxMessageBox("Failed to create empty document.", MB_OK);
            if (created) {
                RemoveDocument(document);
                document->OnCloseDocument();
            }
            return nullptr;
        }
        frameCreated = true;
    }
    if (!path) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            if (frameCreated)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        if (!document->OnOpenDocument(path)) {
            if (frameCreated) {
                frame->DestroyWindow();
            } else {
                // The old contents are gone: the reused document starts anew.
                SetDefaultTitle(document);
                document->OnNewDocument();
            }
            return nullptr;
        }
        document->SetPathName(path);
    }
    // Set only after the contents are in, so a frame destroyed by a failed load is not left as the
    // main window.
    if (CWinApp* app = AfxGetApp(); frameCreated && app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}

}  // namespace win
