/*
 * Defines the run-time class data of the document test classes and the handlers that count calls
 * and probe the document during a close.
 */
#include "NoteDocuments.h"

#include "platform/mfc/window/CFrameWnd.h"

namespace mfctest {

using namespace win;

int NoteDoc::live = 0;
IMPLEMENT_DYNCREATE(NoteDoc, CDocument)

BOOL NoteDoc::OnNewDocument() {
    ++newDocuments;
    return CDocument::OnNewDocument();
}

int NoteView::live = 0;
IMPLEMENT_DYNCREATE(NoteView, CView)
BEGIN_MESSAGE_MAP(NoteView, CView)
    ON_COMMAND(ID_CLOSE_FROM_VIEW, OnCloseFromView)
END_MESSAGE_MAP()

void NoteView::OnInitialUpdate() {
    ++initialUpdates;
    CView::OnInitialUpdate();
}

void NoteView::OnCloseFromView() {
    CDocument* document = GetDocument();
    // SendMessage returns only after WM_CLOSE has been handled, so the lines after it record what
    // is alive and readable once the close is over.
    GetParentFrame()->SendMessage(WM_CLOSE);
    docsAliveInHandler = NoteDoc::live;
    titleAfterClose = std::string(document->GetTitle());
}

IMPLEMENT_DYNCREATE(NoteChild, CMDIChildWnd)

NoteView* firstView(CDocument* document) {
    POSITION p = document->GetFirstViewPosition();
    return dynamic_cast<NoteView*>(document->GetNextView(p));
}

}  // namespace mfctest
