/*
 * Opens one document per call, each in a new frame from CreateNewFrame. OpenDocumentFile makes the
 * document, then the frame, and only then fills the document, as new or from the path;
 * InitialUpdateFrame comes last, when there are contents to show. A failure after the frame exists
 * is undone by destroying the frame, an earlier one by closing the document directly.
 */
#include "platform/mfc/window/CMultiDocTemplate.h"

#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Input.h"

#include <string>

namespace win {

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT idResource, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                                     CRuntimeClass* viewClass)
    : CDocTemplate(idResource, documentClass, frameClass, viewClass) {}

void CMultiDocTemplate::SetDefaultTitle(CDocument* document) {
    CString name;
    std::string title = "Untitled";
    // The number is one ahead of the count: with the name "Doc" and two untitled documents made so
    // far, the title is "Doc3".
    if (GetDocString(name, docName))
        title = std::string(name) + std::to_string(m_nUntitledCount + 1);
    document->SetTitle(title.c_str());
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
    CDocument* document = CreateNewDocument();
    if (!document) {
        AfxMessageBox("Failed to create empty document.", MB_OK);
        return nullptr;
    }
    // The document is not closed by its frame failing half way; it is
    // taken down here instead.
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox("Failed to create empty document.", MB_OK);
        RemoveDocument(document);
        document->OnCloseDocument();
        return nullptr;
    }
    if (!path) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            frame->DestroyWindow();  // the document goes with its last view
            return nullptr;
        }
        // Counted only after OnNewDocument succeeds, so a failed attempt leaves its number to the
        // next document.
        ++m_nUntitledCount;
    } else {
        if (!document->OnOpenDocument(path)) {
            frame->DestroyWindow();
            return nullptr;
        }
        document->SetPathName(path);
    }
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}

}  // namespace win
