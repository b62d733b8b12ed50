// The report case's --print part: copying 100,000 selected rows as text,
// and printing 10,000 records to a PDF file with the page count in the
// footer (the pages are counted without being drawn, then printed).
#include "BenchCase.h"

#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/print/PrintOptions.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"
#include "toolkit/reportcontrol/view/ReportView.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace uibench {

namespace {

// Builds the same three-column text report for both parts of the case. The columns, records and
// items are created with new and handed over to the report; nothing here deletes them.
void fillPrintReport(VNT::CSTKReportControl& report, int records) {
    for (int i = 0; i < 3; ++i)
        report.AddColumnObject(new VNT::CSTKReportColumn(i, ("Column" + std::to_string(i)).c_str(), 150));
    for (int r = 0; r < records; ++r) {
        auto* record = new VNT::CSTKReportRecord;
        // Cells are numbered straight through the records, so each text is different: record 2
        // holds "cell 6", "cell 7" and "cell 8".
        for (int i = 0; i < 3; ++i)
            record->AddItem(new VNT::CSTKReportRecordItemText(("cell " + std::to_string(r * 3 + i)).c_str()));
        report.AppendRecord(record);
    }
    // Populate runs once, after the last record is appended, so the rows are built from the full
    // set and not again for each record.
    report.Populate();
}

}  // namespace

void runReportPrint(const Options& options) {
    uitest::Screen screen(win::SIZE{1024, 768});
    win::CWinApp app("UibenchReportPrint");
    {
        constexpr int kCopiedRows = 100000;
        VNT::CSTKReportControl report;
        fillPrintReport(report, kCopiedRows);
        // Row indexes start at 0, so the block runs from 0 to 99999 to take in the whole report.
        report.GetSelectedRows()->AddBlock(0, kCopiedRows - 1);
        // Set inside the timed step and printed afterwards, so it holds the length from the last
        // run.
        std::size_t bytes = 0;
        const double copyMs = medianMs(
            options.runs, [] {}, [&] { bytes = report.SelectedRowsToText().GetLength(); });
        std::printf("report-copy rows=%d text_ms=%.1f bytes=%zu\n", kCopiedRows, copyMs, bytes);
    }
    constexpr int kPrintedRecords = 10000;
    auto* frame = new win::CFrameWnd;  // deleted with its window
    frame->Create(nullptr, "Report", win::WS_POPUP, win::RECT{0, 0, 640, 480});
    app.m_pMainWnd = frame;
    auto* view = new VNT::CSTKReportView;  // deleted with its window
    view->Create(nullptr, "view", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 640, 480}, frame,
                 win::AFX_IDW_PANE_FIRST);
    fillPrintReport(view->GetReportCtrl(), kPrintedRecords);
    view->m_bPrintDirect = win::TRUE;
    view->GetPrintOptions()->GetPageFooter()->m_strFormatString = "Page &p of &P";
    const std::string file = (std::filesystem::temp_directory_path() / "uibench-report.pdf").string();
    unsigned pages = 0;
    // The time covers the whole PrintWith call, so the pass that counts the pages for &P is
    // included.
    const double printMs = medianMs(
        options.runs, [] {},
        [&] {
            // A new CPrintInfo for each run keeps the page number of one run out of the next.
            win::CPrintInfo info;
            info.m_bDirect = win::TRUE;
            info.m_strOutput = file.c_str();
            view->PrintWith(info);
            // The current page is taken to end one past the last page printed: 201 would give 200
            // pages.
            pages = info.m_nCurPage - 1;
        });
    // Every run writes to the same path, so one removal after the last run is enough.
    std::remove(file.c_str());
    std::printf("report-print records=%d pages=%u print_ms=%.1f\n", kPrintedRecords, pages, printMs);
    // Destroying the frame also destroys its child view, and both objects go with their windows,
    // so neither pointer may be used or deleted after this.
    frame->DestroyWindow();
}

}  // namespace uibench
