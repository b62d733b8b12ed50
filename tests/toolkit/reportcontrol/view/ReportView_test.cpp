// The report view: its clipboard commands' states, and printing to PDF
// files read back with the PDF command-line tools: one page for an empty
// report, the page count in the footer, repeated header records, a row
// taller than a page, black-and-white contrast.
#include "toolkit/reportcontrol/view/ReportView.h"

#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/controls/CEditView.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"
#include "toolkit/reportcontrol/ReportFixture.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/print/PrintOptions.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace win;
using namespace VNT;

namespace {

// A report view with columns A, B, C in a frame.
struct ViewScene {
    ViewScene() {
        // The frame comes first because it is the view's parent. Its title is what the header test
        // expects to find printed.
        frame->Create(nullptr, "Bricks", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400});
        app.m_pMainWnd = frame;
        view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, frame, AFX_IDW_PANE_FIRST);
        int i = 0;
        for (const char* caption : {"A", "B", "C"})
            report().AddColumnObject(new CSTKReportColumn(i++, caption, 150));
        view->m_bPrintDirect = TRUE;
    }
    // Neither the frame nor the view is deleted here: an MFC frame deletes itself once its window
    // is destroyed, and the child view goes with it. The check covers a window that is already
    // gone.
    ~ViewScene() {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    CSTKReportControl& report() { return view->GetReportCtrl(); }
    void fill(int rows) {
        for (int r = 0; r < rows; ++r) {
            const std::string n = std::to_string(r);
            // The strings behind these c_str pointers are temporaries that live until the end of
            // this statement, long enough for the call to textRecord.
            report().AppendRecord(reporttest::textRecord({("a" + n).c_str(), ("b" + n).c_str(), ("c" + n).c_str()}));
        }
        report().Populate();
    }
    // Prints straight to a PDF file; its path.
    std::string print() {
        // The counter gives each print in a scene its own file name.
        const std::string file = folder.path + "/report" + std::to_string(++prints) + ".pdf";
        CPrintInfo info;
        // Direct printing skips the print dialog, which would wait for a user.
        info.m_bDirect = TRUE;
        info.m_strOutput = file.c_str();
        view->PrintWith(info);
        return file;
    }
    bool enabled(UINT id) {
        struct Recorder : CCmdUI {
            void Enable(BOOL on) override { enabled = on; }
            // Starts as neither TRUE nor FALSE. If no handler calls Enable, the value stays -1 and
            // the command is reported as not enabled.
            BOOL enabled = -1;
        } rec;
        rec.m_nID = id;
        rec.DoUpdate(view, FALSE);
        return rec.enabled == TRUE;
    }

    // Members are built in this order and destroyed in reverse. The screen and the application
    // exist before the frame and the view are made, and they are still there when the destructor
    // body destroys the frame window.
    uitest::Screen screen{SIZE{800, 600}};
    CWinApp app{"ReportViewTests"};
    CFrameWnd* frame = new CFrameWnd;
    CSTKReportView* view = new CSTKReportView;
    testing_support::TempFolder folder;
    int prints = 0;
};

}  // namespace

TEST(ReportView, ClipboardCommandsFollowTheViewsSwitches) {
    ViewScene s;
    s.fill(3);
    // Gives Cut and Copy a row to work on, so that the checks below turn on the switches.
    s.report().GetSelectedRows()->Add(s.report().GetRows()->GetAt(0));
    EXPECT_TRUE(s.enabled(ID_EDIT_CUT));
    EXPECT_TRUE(s.enabled(ID_EDIT_COPY));
    s.view->m_bAllowCut = FALSE;
    s.view->m_bAllowPaste = FALSE;
    EXPECT_FALSE(s.enabled(ID_EDIT_CUT));
    EXPECT_FALSE(s.enabled(ID_EDIT_PASTE));
    EXPECT_TRUE(s.enabled(ID_EDIT_COPY));
    // The commands themselves respect the switches too.
    SendMessage(s.view->GetSafeHwnd(), WM_COMMAND, ID_EDIT_CUT, 0);
    // Sent as a command, Cut does not go through the enabled state checked above. Row 0 is still
    // selected, so a cut that ran would leave two records.
    EXPECT_EQ(s.report().GetRecords()->GetCount(), 3);
}

TEST(ReportView, PrintingPagesWithHeaderAndFooter) {
    if (!testing_support::havePdfTools())
        GTEST_SKIP() << "no PDF tools";
    {
        // An empty report: exactly one page, with its header and footer.
        ViewScene s;
        s.report().Populate();
        // "&w" stands for the window title, so the brackets must enclose the frame's "Bricks". In
        // the footer, "&p" is the page number and "&P" the page count.
        s.view->GetPrintOptions()->GetPageHeader()->m_strFormatString = "[&w]";
        s.view->GetPrintOptions()->GetPageFooter()->m_strFormatString = "Page &p of &P";
        const std::string file = s.print();
        EXPECT_EQ(testing_support::pdfPageCount(file), 1);
        const std::string text = testing_support::pdfText(file, 1, 1);
        EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
        EXPECT_NE(text.find("[Bricks]"), std::string::npos) << text;
    }
    {
        // 120 rows: the count is known before page 1 prints.
        ViewScene s;
        s.fill(120);
        s.view->GetPrintOptions()->GetPageFooter()->m_strFormatString = "Page &p of &P";
        const std::string file = s.print();
        // How many pages 120 rows take depends on the layout, so the total is read from the file,
        // and the footer on page 2 must name that same number.
        const int pages = testing_support::pdfPageCount(file);
        ASSERT_GE(pages, 2);
        const std::string second = testing_support::pdfText(file, 2, 2);
        EXPECT_NE(second.find("Page 2 of " + std::to_string(pages)), std::string::npos) << second;
        const std::string all = testing_support::pdfText(file, 1, pages);
        // The first and last rows, a0 and a119, stand for the whole run.
        EXPECT_NE(all.find("a0"), std::string::npos);
        EXPECT_NE(all.find("a119"), std::string::npos) << "every row printed";
        // The page starts worked out for one print must not be kept for the next, when the rows
        // may have changed.
        EXPECT_EQ(s.view->GetPageStarts().size(), 0u) << "forgotten after printing";
    }
}

TEST(ReportView, RepeatedHeaderRecordsStartEveryPage) {
    if (!testing_support::havePdfTools())
        GTEST_SKIP() << "no PDF tools";
    // The run without repeating is the control: TOPLINE is on page 1 both times, and on page 2
    // only when the option is on.
    for (bool repeat : {false, true}) {
        ViewScene s;
        s.report().GetHeaderRecords()->Add(reporttest::textRecord({"TOPLINE", "", ""}));
        s.report().m_bShowHeaderRecords = TRUE;
        // Enough rows to need a second page, without which repeating could not be seen.
        s.fill(120);
        s.view->GetPrintOptions()->m_bRepeatHeaderRows = repeat;
        const std::string file = s.print();
        ASSERT_GE(testing_support::pdfPageCount(file), 2);
        EXPECT_NE(testing_support::pdfText(file, 1, 1).find("TOPLINE"), std::string::npos);
        EXPECT_EQ(testing_support::pdfText(file, 2, 2).find("TOPLINE") != std::string::npos, repeat) << repeat;
    }
}

TEST(ReportView, ARowTallerThanAPagePrintsCutOnItsOwnPage) {
    if (!testing_support::havePdfTools())
        GTEST_SKIP() << "no PDF tools";
    ViewScene s;
    s.fill(2);
    // A preview long enough to be taller than any page.
    std::string tall;
    for (int i = 0; i < 3000; ++i)
        tall += "word" + std::to_string(i) + " ";
    CSTKReportRecord* record = s.report().GetRecords()->GetAt(1);
    record->SetPreviewItem(new CSTKReportRecordItemPreview(tall.c_str()));
    s.report().GetPaintManager()->m_bPreviewMode = TRUE;
    // Raised well above what a page holds, so that the line limit does not shorten the preview
    // before it outgrows the page.
    s.report().GetPaintManager()->m_nMaxPreviewLines = 5000;
    // Needed again because the preview item and the preview settings came after the Populate in
    // fill.
    s.report().Populate();
    const std::string file = s.print();
    // Page 1: a0; page 2: the tall row, cut; nothing loops.
    EXPECT_EQ(testing_support::pdfPageCount(file), 2);
    EXPECT_NE(testing_support::pdfText(file, 2, 2).find("a1"), std::string::npos);
}

TEST(ReportView, BlackAndWhiteContrastIsClamped) {
    if (!testing_support::havePdfTools())
        GTEST_SKIP() << "no PDF tools";
    // One value far too high and one below zero. Each print must still finish and put the three
    // rows on a single page; the check is on the page count, not on the colours.
    for (int contrast : {300, -5}) {
        ViewScene s;
        s.fill(3);
        s.view->GetPrintOptions()->m_bBlackWhitePrinting = TRUE;
        s.view->GetPrintOptions()->m_nBlackWhiteContrast = contrast;
        const std::string file = s.print();
        EXPECT_EQ(testing_support::pdfPageCount(file), 1) << contrast;
    }
}
