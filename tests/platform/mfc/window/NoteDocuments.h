// Documents and views for the document tests: they count the objects
// alive, the new documents and the initial updates, and a view's command
// closes its own frame from its handler.
#pragma once

#include "PromptApp.h"

#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CView.h"

#include <string>

namespace mfctest {

constexpr win::UINT ID_CLOSE_FROM_VIEW = 33001;

class NoteDoc : public win::CDocument {
    DECLARE_DYNCREATE(NoteDoc)
public:
    static int live;
    NoteDoc() { ++live; }
    ~NoteDoc() override { --live; }
    int newDocuments = 0;
    win::BOOL OnNewDocument() override;
};

class NoteView : public win::CView {
    DECLARE_DYNCREATE(NoteView)
public:
    static int live;
    NoteView() { ++live; }
    ~NoteView() override { --live; }
    int initialUpdates = 0;
    int docsAliveInHandler = -1;
    std::string titleAfterClose;
    void OnInitialUpdate() override;

protected:
    // Closes its own frame, then still reads itself and its document.
    void OnCloseFromView();
    DECLARE_MESSAGE_MAP()
};

class NoteChild : public win::CMDIChildWnd {
    DECLARE_DYNCREATE(NoteChild)
};

struct NoteApp : PromptApp {
    NoteApp() : PromptApp("Notes") {}
};

// The first view of a document.
NoteView* firstView(win::CDocument* document);

}  // namespace mfctest
