/*
 * Covers a document's life through a template: saving and reopening, a file that fails to load,
 * and updates shared between views. TextDoc writes one string through its archive and TextView
 * records the hints it receives, so the effects can be read back. TextSet builds the application,
 * frame and template that the tests share, and takes them down in its destructor.
 */
#include "PromptApp.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/window/CDocManager.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace win;

namespace {

class TextDoc : public CDocument {
    DECLARE_DYNCREATE(TextDoc)
public:
    CString text;
    // One function serves both directions, and the archive says which. What is written and what is
    // read must stay in step, or saved files no longer load.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << text;
        else
            ar >> text;
    }
    void DeleteContents() override { text.Empty(); }
};
IMPLEMENT_DYNCREATE(TextDoc, CDocument)

class TextView : public CView {
    DECLARE_DYNCREATE(TextView)
public:
    std::vector<LPARAM> hints;
    // Keeps the hint and draws nothing, so a test can tell which views were told and with what.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};
IMPLEMENT_DYNCREATE(TextView, CView)

struct TextApp : mfctest::PromptApp {
    TextApp() : PromptApp("Texts") { answer = IDOK; }
};

// Members are destroyed in reverse order, so scr outlives app and whatever windows app still
// holds.
struct TextSet {
    uitest::Screen scr{SIZE{800, 600}};
    TextApp app;
    CMDIFrameWnd* frame = new CMDIFrameWnd;
    CMultiDocTemplate* texts =
        new CMultiDocTemplate(1, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(TextView));

    TextSet() {
        frame->Create(nullptr, "Texts", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400});
        // MDI child frames find their parent through the main window, so it is set before a
        // document is opened.
        app.m_pMainWnd = frame;
        // Fields are separated by newlines: window title (empty here), document name, name for new
        // documents, filter text, file extension, then two registry names left empty.
        texts->m_strDocStrings = "\nText\nText\nText files\n.txd\n\n";
        app.AddDocTemplate(texts);
        app.LoadStdProfileSettings(4);
    }
    ~TextSet() {
        // Documents close while the frame still exists, because their child windows live inside
        // it.
        app.CloseAllDocuments(TRUE);
        app.m_pRecentFileList.reset();
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    TextSet(const TextSet&) = delete;
    TextSet& operator=(const TextSet&) = delete;
};

std::vector<TextView*> viewsOf(CDocument* document) {
    std::vector<TextView*> out;
    // GetNextView moves p on and leaves it null after the last view, which ends the loop. A
    // document without views gives an empty list.
    for (POSITION p = document->GetFirstViewPosition(); p;)
        out.push_back(dynamic_cast<TextView*>(document->GetNextView(p)));
    return out;
}

}  // namespace

TEST(CDocument, SavedContentsOpenAgainUnderTheFileNameAndJoinTheRecentFiles) {
    TextSet set;
    const std::string path = ::testing::TempDir() + "cdocument_roundtrip.txd";
    auto* doc = dynamic_cast<TextDoc*>(set.texts->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->text = "hello, world";
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::string(doc->GetTitle()), "cdocument_roundtrip.txd");
    EXPECT_EQ(std::string((*set.app.m_pRecentFileList)[0]), path);

    // Opening the path again brings the open document forward.
    EXPECT_EQ(set.app.OpenDocumentFile(path.c_str()), doc);
    // doc must not be used after this. With the document closed, the next open has to read the
    // file instead of finding it already open.
    doc->OnCloseDocument();
    auto* reopened = dynamic_cast<TextDoc*>(set.app.OpenDocumentFile(path.c_str()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(std::string(reopened->text), "hello, world");
    EXPECT_EQ(std::string(reopened->GetPathName()), path);
    EXPECT_TRUE(set.app.prompts.empty());
}

TEST(CDocument, AFileThatCannotBeReadIsReportedAndLeavesNothingOpen) {
    TextSet set;
    const std::string path = ::testing::TempDir() + "cdocument_truncated.txd";
    {
        // The inner block closes the stream, so the byte is in the file before the document is
        // opened.
        std::ofstream out(path, std::ios::binary);
        out << '\x20';  // a string length announcing more bytes than follow
    }
    // Serialize asks for 32 characters and finds none. The failed read has to come back as a null
    // result with one message.
    EXPECT_EQ(set.app.OpenDocumentFile(path.c_str()), nullptr);
    ASSERT_EQ(set.app.prompts.size(), 1u);
    EXPECT_NE(set.app.prompts[0].find("Failed to open document"), std::string::npos);
    EXPECT_EQ(set.app.m_pDocManager->GetDocumentCount(), 0);
    EXPECT_EQ(set.frame->MDIGetActive(), nullptr);
}

TEST(CDocument, UpdateAllViewsSkipsTheSender) {
    TextSet set;
    CDocument* doc = set.texts->OpenDocumentFile(nullptr);
    // A second view of the same document, in a frame of its own.
    CFrameWnd* second = set.texts->CreateNewFrame(doc, nullptr);
    ASSERT_NE(second, nullptr);
    // A frame made by CreateNewFrame is not ready by itself; this step gives its view the initial
    // update.
    set.texts->InitialUpdateFrame(second, doc);
    const std::vector<TextView*> views = viewsOf(doc);
    ASSERT_EQ(views.size(), 2u);
    // Creating the views has already sent them updates of their own, which would spoil the
    // comparison below.
    for (TextView* v : views)
        v->hints.clear();
    // views[0] is named as the sender and must hear nothing, while views[1] gets the single hint
    // 42.
    doc->UpdateAllViews(views[0], 42);
    EXPECT_TRUE(views[0]->hints.empty());
    EXPECT_EQ(views[1]->hints, (std::vector<LPARAM>{42}));
    // Closing one of two frames keeps the document without asking.
    doc->SetModifiedFlag();
    second->SendMessage(WM_CLOSE);
    EXPECT_EQ(viewsOf(doc).size(), 1u);
    EXPECT_TRUE(set.app.prompts.empty());
    // The document is still open and marked as modified; the fixture's teardown should meet it
    // unmodified.
    doc->SetModifiedFlag(FALSE);
}
