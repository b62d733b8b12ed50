// The report case: 100,000 records of five text items, populated sorted by
// one column and grouped by another, then the same filtered by two words,
// and the report data's bytes per record (objects and item arrays, without
// the texts themselves).
//
//   report records=N populate_ms=MS filter_ms=MS bytes_per_record=B groups=G shown=S
//
// With --paint, the same report (sorted and grouped, unfiltered) in a
// window whose body is 1,000 pixels high: a full repaint, scrolling down
// one row with its repaint, and the height of the band that step leaves to
// paint.
//
//   report-paint rows=N body_px=H full_ms=MS scroll_ms=MS scroll_band_px=B drawn=D
//
// With --navigate, Down held through 10,000 rows of a report in a window
// (each step the key's work, its best time over the runs; the window
// repaints every hundred steps, untimed), and a click on a header column
// that sorts the 100,000-record report by it.
//
//   report-navigate rows=N steps=S step_ms=MS max_step_ms=MS
//   report-sort rows=N click_ms=MS
#include "BenchCase.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"

#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace uibench {

namespace {

constexpr int kRecords = 100000;
const char* const kWords[] = {"alpha", "bravo",  "charlie", "delta", "echo", "foxtrot",  "golf",  "hotel",
                              "india", "juliet", "kilo",    "lima",  "mike", "november", "oscar", "papa"};

// A fixed sequence, so that every run sorts the same data.
std::uint32_t next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

std::string text(std::uint32_t& state, int words) {
    std::string out;
    for (int i = 0; i < words; ++i)
        out += std::string(i ? " " : "") + kWords[next(state) % 16];
    return out + " " + std::to_string(next(state) % 1000);
}

void runReportPaint(const Options& options, VNT::CSTKReportControl& report) {
    uitest::Screen screen(win::SIZE{1280, 1200});
    const char* cls = win::AfxRegisterWndClass(0);
    win::CWnd host;
    host.CreateEx(0, cls, "", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 800, 1100, nullptr, nullptr);
    report.SetFilterText("");
    report.Populate();
    report.Create(win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL, win::RECT{0, 0, 780, 1000}, &host, 1);
    report.GetReportHeader()->SetAutoColumnSizing(win::FALSE);
    // The body 1,000 pixels high below the header.
    const win::RECT first = report.GetBodyArea();
    win::MoveWindow(report.GetSafeHwnd(), 0, 0, 780, 1000 + 1000 - (first.bottom - first.top), win::TRUE);
    report.AdjustLayout();
    report.UpdateScrollBars();
    const win::HWND hwnd = report.GetSafeHwnd();
    const double fullMs = medianMs(
        options.runs, [&] { report.RequestRedraw(); }, [&] { win::UpdateWindow(hwnd); });
    const double scrollMs = medianMs(
        options.runs, [] {},
        [&] {
            report.SendMessage(win::WM_VSCROLL, win::SB_LINEDOWN, 0);
            win::UpdateWindow(hwnd);
        });
    // What one more step leaves to paint.
    report.SendMessage(win::WM_VSCROLL, win::SB_LINEDOWN, 0);
    win::RECT band{};
    win::GetUpdateRect(hwnd, &band, win::FALSE);
    win::UpdateWindow(hwnd);
    const win::RECT body = report.GetBodyArea();
    std::printf("report-paint rows=%d body_px=%ld full_ms=%.2f scroll_ms=%.2f scroll_band_px=%ld drawn=%d\n",
                report.GetRows()->GetCount(), static_cast<long>(body.bottom - body.top), fullMs, scrollMs,
                static_cast<long>(band.bottom - band.top), report.GetDrawnRows()->GetCount());
    report.DestroyWindow();
    host.DestroyWindow();
}

void runReportNavigate(const Options& options, VNT::CSTKReportControl& big) {
    constexpr int kNavigateRows = 10000;
    uitest::Screen screen(win::SIZE{1280, 1200});
    const char* cls = win::AfxRegisterWndClass(0);
    win::CWnd host;
    host.CreateEx(0, cls, "", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 800, 700, nullptr, nullptr);
    VNT::CSTKReportControl report;
    for (int i = 0; i < 3; ++i)
        report.AddColumnObject(new VNT::CSTKReportColumn(i, ("Column" + std::to_string(i)).c_str(), 150, win::FALSE));
    std::uint32_t state = 7;
    for (int r = 0; r < kNavigateRows; ++r) {
        auto* record = new VNT::CSTKReportRecord;
        for (int i = 0; i < 3; ++i)
            record->AddItem(new VNT::CSTKReportRecordItemText(text(state, 1).c_str()));
        report.AppendRecord(record);
    }
    report.Create(win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL, win::RECT{0, 0, 780, 600}, &host, 1);
    report.Populate();
    report.AdjustLayout();
    report.UpdateScrollBars();
    const win::HWND hwnd = report.GetSafeHwnd();
    // Key repeats come faster than paints: the window repaints once per
    // hundred steps, untimed, as an idle queue would let it. The walk runs
    // `runs` times and each step keeps its best time, so that a step the
    // machine preempted once does not pass for a slow step.
    std::vector<double> steps(kNavigateRows - 1, 1e9);
    for (int run = 0; run < std::max(options.runs, 1); ++run) {
        report.SetTopRow(0);
        report.SetFocusedRow(report.GetRows()->GetAt(0), win::FALSE);
        win::UpdateWindow(hwnd);
        for (int i = 0; i + 1 < kNavigateRows; ++i) {
            const auto start = std::chrono::steady_clock::now();
            report.SendMessage(win::WM_KEYDOWN, win::VK_DOWN, 1);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            steps[static_cast<std::size_t>(i)] = std::min(steps[static_cast<std::size_t>(i)], ms);
            if (i % 100 == 99)
                win::UpdateWindow(hwnd);
        }
    }
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    std::printf("report-navigate rows=%d steps=%d step_ms=%.3f max_step_ms=%.3f focused=%d\n", kNavigateRows,
                static_cast<int>(steps.size()), sorted[sorted.size() / 2], sorted.back(), report.GetFocusIndex(0));
    report.DestroyWindow();

    // A header click on the big report sorts it by the clicked column.
    big.SetFilterText("");
    big.GetColumns()->GetGroupsOrder()->Clear();
    big.Populate();
    big.Create(win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL, win::RECT{0, 0, 780, 600}, &host, 2);
    big.AdjustLayout();
    const win::RECT column = big.GetColumns()->GetAt(2)->GetRect();
    const win::LPARAM at =
        static_cast<win::LPARAM>((((column.top + column.bottom) / 2) << 16) | ((column.left + column.right) / 2));
    const double clickMs = medianMs(
        options.runs, [] {},
        [&] {
            big.SendMessage(win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
            big.SendMessage(win::WM_LBUTTONUP, 0, at);
        });
    std::printf("report-sort rows=%d click_ms=%.1f\n", big.GetRows()->GetCount(), clickMs);
    big.DestroyWindow();
    host.DestroyWindow();
}

}  // namespace

void runReport(const Options& options) {
    VNT::CSTKReportControl report;
    for (int i = 0; i < 5; ++i)
        report.AddColumnObject(new VNT::CSTKReportColumn(i, ("Column" + std::to_string(i)).c_str(), 100));
    const long long bytesBefore = VNT::CSTKReportDataAllocator::GetLiveBytes();
    std::uint32_t state = 1;
    report.GetRecords()->Reserve(kRecords);
    for (int r = 0; r < kRecords; ++r) {
        auto* record = new VNT::CSTKReportRecord;
        record->ReserveItems(5);
        record->AddItem(new VNT::CSTKReportRecordItemText(text(state, 2).c_str()));
        record->AddItem(new VNT::CSTKReportRecordItemText(kWords[next(state) % 16]));  // about 16 groups
        for (int i = 2; i < 5; ++i)
            record->AddItem(new VNT::CSTKReportRecordItemText(text(state, 1).c_str()));
        report.AppendRecord(record);
    }
    const double bytesPerRecord =
        static_cast<double>(VNT::CSTKReportDataAllocator::GetLiveBytes() - bytesBefore) / kRecords;

    report.GetColumns()->GetSortOrder()->Add(report.GetColumns()->GetAt(0));
    report.GetColumns()->GetGroupsOrder()->Add(report.GetColumns()->GetAt(1));
    const double populateMs = medianMs(
        options.runs, [] {}, [&] { report.Populate(); });
    const int groups = report.GetTreeRows()->GetCount();
    report.SetFilterText("alpha 7");
    const double filterMs = medianMs(
        options.runs, [] {}, [&] { report.Populate(); });
    const int shown = report.GetRows()->GetCount();
    std::printf("report records=%d populate_ms=%.1f filter_ms=%.1f bytes_per_record=%.0f groups=%d shown=%d\n",
                kRecords, populateMs, filterMs, bytesPerRecord, groups, shown);
    if (options.paint)
        runReportPaint(options, report);
    if (options.navigate)
        runReportNavigate(options, report);
    if (options.print)
        runReportPrint(options);
}

}  // namespace uibench
