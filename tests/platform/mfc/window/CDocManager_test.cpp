/*
 * Takes an MDI application through opening a path, reopening a recent file and making a new
 * document. The two failing paths come first, so the live counters and the prompts can be checked
 * against a clean start. The new document then shows that the template still works after those
 * failures.
 */
#include "NoteDocuments.h"

#include "platform/mfc/window/CDocManager.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CView.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;

using namespace mfctest;

TEST(CDocManager, OpenNewAndRecentFilesGoThroughTheTemplates) {
    uitest::Screen scr{SIZE{800, 600}};
    NoteApp app;
    auto* frame = new CMDIFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Notes", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400}));
    app.m_pMainWnd = frame;
    auto* notes =
        new CMultiDocTemplate(1, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(NoteView));
    notes->m_strDocStrings = "\nNote\nNote\n\n\n\n";
    app.AddDocTemplate(notes);
    app.LoadStdProfileSettings(4);
    // A path that cannot be read is reported and opens nothing.
    EXPECT_EQ(app.OpenDocumentFile("/nonexistent/dir/file.note"), nullptr);
    // Has to hold before prompts[0] is read on the next line.
    ASSERT_EQ(app.prompts.size(), 1u);
    EXPECT_NE(app.prompts[0].find("/nonexistent/dir/file.note"), std::string::npos);
    // Zero live objects mean that a document or view made for the attempt was destroyed again.
    EXPECT_EQ(NoteDoc::live, 0);
    EXPECT_EQ(NoteView::live, 0);

    // A recent entry that fails to open leaves the list.
    app.AddToRecentFileList("/nonexistent/other.note");
    ASSERT_EQ(std::string((*app.m_pRecentFileList)[0]), "/nonexistent/other.note");
    EXPECT_TRUE(app.OnOpenRecentFile(ID_FILE_MRU_FILE1));
    // The failed path was the only entry, so slot 0 is now empty and no other name moves up.
    EXPECT_TRUE((*app.m_pRecentFileList)[0].IsEmpty());

    app.OnFileNew();
    EXPECT_EQ(app.m_pDocManager->GetDocumentCount(), 1);
    app.m_pRecentFileList.reset();
    app.CloseAllDocuments(TRUE);
    frame->DestroyWindow();
}
