/*
 * Checks that a single-document template keeps one document and one frame across two opens: the
 * second open asks about unsaved changes, then starts the same NoteDoc afresh instead of making
 * another.
 */
#include "NoteDocuments.h"

#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CSingleDocTemplate.h"
#include "platform/mfc/window/CView.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;

using namespace mfctest;

TEST(CSingleDocTemplate, ReusesItsOneDocumentAndFrame) {
    uitest::Screen scr{SIZE{800, 600}};
    NoteApp app;
    auto* single = new CSingleDocTemplate(1, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(NoteView));
    single->m_strDocStrings = "\nSketch\n\n\n\n\n";
    app.AddDocTemplate(single);
    auto* first = dynamic_cast<NoteDoc*>(single->OpenDocumentFile(nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->GetTitle()), "Sketch");
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_EQ(firstView(first)->initialUpdates, 1);
    first->SetModifiedFlag();
    // The document was just marked modified, so the second open has to ask; answering no lets it
    // go on without saving. That accounts for the single prompt expected below.
    app.answer = IDNO;
    CDocument* again = single->OpenDocumentFile(nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->newDocuments, 2);
    EXPECT_EQ(app.prompts.size(), 1u);
    EXPECT_EQ(NoteDoc::live, 1);
    app.CloseAllDocuments(TRUE);
    EXPECT_EQ(NoteDoc::live, 0);
}
