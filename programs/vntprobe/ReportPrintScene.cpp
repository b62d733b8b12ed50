/*
 * Drives a report view through copying, printing, state saving and print preview, and pushes a
 * text fact for each result. The steps share one frame, view and report control, so they undo
 * changes that later ones must not see: the hidden column is shown again, the records are put back
 * and the grouping is cleared. The view subclass feeds the output name into print jobs and catches
 * a footer as it prints, while the helpers turn clipboard text, column orders and archived state
 * into values that can be compared.
 */
#include "ReportPrintScene.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/controls/CEditView.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/printing/CPreviewView.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/print/PrintOptions.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"
#include "toolkit/reportcontrol/view/ReportView.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace VNT::Probe {

namespace {

using namespace win;

// Keeps the footer text of page 2 as it printed.
class ReportPrintDemoView : public CSTKReportView {
public:
    // Read whenever OnPreparePrinting runs, so assigning a new name between jobs redirects the
    // next one.
    std::string output;
    std::string footerOfPage2;
    BOOL OnPreparePrinting(CPrintInfo* info) override {
        info->m_strOutput = output.c_str();
        return CSTKReportView::OnPreparePrinting(info);
    }
    // The base class runs first, because the footer text is read back from the shared print
    // options after the page has been laid out. The returned row index is passed on untouched.
    int PrintPage(CDC* dc, CPrintInfo* info, RECT rect, int firstRow) override {
        const int next = CSTKReportView::PrintPage(dc, info, rect, firstRow);
        if (!dc->IsPrinting() || info->m_bPreview)
            return next;
        // Counting lays page 2 out first; its printing comes last.
        if (info->m_nCurPage == 2)
            footerOfPage2 = GetPrintOptions()->GetPageFooter()->m_strLeft.str();
        return next;
    }
};

// Makes tabs and line ends visible so the copy fact stays on one line. Backslashes and quotes pass
// through unchanged, so the result is for reading, not for converting back.
std::string reportPrintEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Returns an empty string both when the clipboard cannot be opened and when it holds no text. The
// block belongs to the clipboard, so it is unlocked but not freed.
std::string reportPrintClipboard() {
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
        const auto* p = static_cast<const char*>(GlobalLock(block));
        // The block may be larger than its text, so the copy ends at the first zero byte, or at
        // the block's size if there is none.
        text.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

std::vector<BYTE> reportPrintSave(CSTKReportControl& report) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        report.SerializeState(ar);
        // Closing flushes the archive's buffer into the file; the length taken below would
        // otherwise miss bytes still held there.
        ar.Close();
    }
    const auto size = static_cast<std::size_t>(file.GetLength());
    // Detach hands the buffer to the caller and leaves the file empty, so the length is read
    // before it and the buffer is freed here.
    BYTE* bytes = file.Detach();
    std::vector<BYTE> out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

// Lists captions in their current order, each followed by a blank, so two calls can be compared as
// strings. With widths on, column A at width 90 reads "A:90 ".
std::string reportPrintColumns(CSTKReportControl& report, bool widths) {
    std::string out;
    CSTKReportColumns* columns = report.GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i)
        out += columns->GetAt(i)->GetCaption().str() +
               (widths ? ":" + std::to_string(columns->GetAt(i)->GetStaticWidth()) : std::string()) + " ";
    return out;
}

std::string reportPrintOrder(CSTKReportColumnOrder* order) {
    std::string out;
    for (int i = 0; i < order->GetCount(); ++i)
        out += order->GetAt(i)->GetCaption().str();
    return out;
}

}  // namespace

bool runReportPrintScene(const std::string& pdf, std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{800, 600});
    CWinApp app("ReportPrintScene");
    CDocument document;
    document.SetTitle("Records");
    auto* frame = new CFrameWnd();  // deleted with its window
    if (!frame->Create(nullptr, "Report", WS_POPUP, RECT{0, 0, 640, 480})) {
        delete frame;
        facts->push_back("error the frame was not created");
        return false;
    }
    app.m_pMainWnd = frame;
    auto* view = new ReportPrintDemoView();  // deleted with its window
    view->SetDocument(&document);
    view->output = pdf;
    view->m_bPrintDirect = TRUE;
    if (!view->Create(nullptr, "view", WS_VISIBLE, RECT{0, 0, 1, 1}, frame, AFX_IDW_PANE_FIRST)) {
        delete view;
        frame->DestroyWindow();
        facts->push_back("error the view was not created");
        return false;
    }
    frame->SetActiveView(view);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    CSTKReportControl& report = view->GetReportCtrl();
    report.GetReportHeader()->SetAutoColumnSizing(FALSE);
    int index = 0;
    for (const char* caption : {"A", "B", "C"})
        report.AddColumnObject(new CSTKReportColumn(index++, caption, 120));
    // The rows must fill at least two pages, since the footer and preview facts both read page 2;
    // with a single page the footer text would stay empty.
    for (int r = 0; r < 120; ++r) {
        auto* record = new CSTKReportRecord;
        for (const char* prefix : {"a", "b", "c"})
            record->AddItem(new CSTKReportRecordItemText((prefix + std::to_string(r)).c_str()));
        report.AppendRecord(record);
    }
    report.Populate();
    uitest::Screen::pump();

    // Copy: three rows, C hidden.
    report.GetColumns()->GetAt(2)->SetVisible(FALSE);
    for (int r = 0; r < 3; ++r)
        report.GetSelectedRows()->Add(report.GetRows()->GetAt(r));
    SendMessage(view->m_hWnd, WM_COMMAND, ID_EDIT_COPY, 0);
    facts->push_back("copy \"" + reportPrintEscaped(reportPrintClipboard()) + "\"");
    report.GetColumns()->GetAt(2)->SetVisible(TRUE);
    report.GetSelectedRows()->Clear();

    // Printing with the page count in the footer.
    CSTKReportViewPrintOptions* options = view->GetPrintOptions();
    options->GetPageHeader()->m_strFormatString = "&w";
    options->GetPageFooter()->m_strFormatString = "Page &p of &P";
    // Queued before printing starts, because a modal box would hold PrintWith until it was
    // answered.
    screen.answerNextMessageBox(IDOK);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    if (!view->PrintWith(info)) {
        facts->push_back("error the report was not printed");
        frame->DestroyWindow();
        return false;
    }
    // The loop stops on the page after the last.
    facts->push_back("pages " + std::to_string(info.m_nCurPage - 1));
    facts->push_back("footer " + view->footerOfPage2);
    facts->push_back("pdf " + std::string(pdf.empty() ? "(spool folder)" : pdf));

    // An empty report still prints one page.
    {
        CSTKReportRecords* records = report.GetRecords();
        std::vector<CSTKReportRecord*> kept;
        for (int i = 0; i < records->GetCount(); ++i) {
            // The extra reference keeps a record alive when RemoveAll drops the collection's own,
            // so the same objects can be added back in their old order.
            records->GetAt(i)->InternalAddRef();
            kept.push_back(records->GetAt(i));
        }
        records->RemoveAll();
        report.Populate();
        // A name of out.pdf gives out.pdf.empty.pdf, so the first print is not overwritten. With
        // no name both stay empty and there is no file to remove.
        const std::string emptyPdf = pdf.empty() ? std::string() : pdf + ".empty.pdf";
        view->output = emptyPdf;
        CPrintInfo emptyInfo;
        emptyInfo.m_bDirect = TRUE;
        view->PrintWith(emptyInfo);
        facts->push_back("empty-report pages " + std::to_string(emptyInfo.m_nCurPage - 1));
        if (!emptyPdf.empty())
            std::remove(emptyPdf.c_str());
        for (CSTKReportRecord* record : kept)
            records->Add(record);
        report.Populate();
        view->output = pdf;
    }

    // Three columns of a format.
    {
        CSTKPrintPageHeaderFooter columns(options, TRUE);
        columns.m_strFormatString = "A&bB&bC";
        CPrintInfo page;
        columns.FormatTexts(&page, nullptr);
        facts->push_back("columns A&bB&bC left=" + columns.m_strLeft.str() + " center=" + columns.m_strCenter.str() +
                         " right=" + columns.m_strRight.str());
    }

    // The state: saved, changed, loaded back.
    {
        CSTKReportColumns* columns = report.GetColumns();
        columns->GetAt(0)->SetWidth(90);
        columns->GetSortOrder()->Add(columns->GetAt(1));
        columns->GetGroupsOrder()->Add(columns->GetAt(2));
        columns->MoveColumn(0, 2);
        const std::string order = reportPrintColumns(report, false), widths = reportPrintColumns(report, true);
        const std::string sort = reportPrintOrder(columns->GetSortOrder());
        const std::string group = reportPrintOrder(columns->GetGroupsOrder());
        std::vector<BYTE> saved = reportPrintSave(report);
        // Changes the live state so that a load which did nothing would be noticed: the sort and
        // group orders become empty, and 150 differs from the saved widths of 90 and 120.
        columns->MoveColumn(2, 0);
        columns->GetSortOrder()->Clear();
        columns->GetGroupsOrder()->Clear();
        for (int i = 0; i < columns->GetCount(); ++i)
            columns->GetAt(i)->SetWidth(150);
        // The file reads straight from the saved vector, which has to outlive both the file and
        // the archive.
        CMemFile file(saved.data(), static_cast<UINT>(saved.size()));
        CArchive ar(&file, CArchive::load);
        report.SerializeState(ar);
        std::string restored, lost;
        // Files the name under one of two lists. If only the widths differed, the fact would read
        // "state lost widths" and leave out the three parts that matched.
        auto check = [&](bool same, const char* what) { (same ? restored : lost) += std::string(" ") + what; };
        check(reportPrintColumns(report, false) == order, "order");
        check(reportPrintOrder(columns->GetSortOrder()) == sort, "sort");
        check(reportPrintOrder(columns->GetGroupsOrder()) == group, "group");
        check(reportPrintColumns(report, true) == widths, "widths");
        facts->push_back(lost.empty() ? "state restored" + restored : "state lost" + lost);
        // The loaded state groups by C again; clearing that and rebuilding the rows keeps group
        // rows out of the preview.
        columns->GetGroupsOrder()->Clear();
        report.Populate();
    }

    // Page 2 in print preview.
    bool ok = view->DoPrintPreview() != FALSE;
    // Preview makes its own view the active one, so a null cast means it is not showing even if
    // the call reported success.
    auto* preview = dynamic_cast<CPreviewView*>(frame->GetActiveView());
    if (!ok || !preview) {
        facts->push_back("error the preview did not show");
        frame->DestroyWindow();
        return false;
    }
    SendMessage(preview->m_hWnd, WM_COMMAND, MAKEWPARAM(int(AFX_ID_PREVIEW_NEXT), 0), 0);
    UpdateWindow(frame->m_hWnd);
    uitest::Screen::pump();
    facts->push_back("preview page=" + std::to_string(preview->GetCurrentPage()));
    *pixels = uitest::Screen::snapshot(frame->m_hWnd);
    // Preview is closed only after the page number and the picture have been taken from it.
    SendMessage(preview->m_hWnd, WM_COMMAND, MAKEWPARAM(int(AFX_ID_PREVIEW_CLOSE), 0), 0);
    uitest::Screen::pump();
    frame->DestroyWindow();
    return true;
}

}  // namespace VNT::Probe
