// The report's saved view settings: a round trip through an archive keeps
// the columns' widths, places and visibility, both orders, the group-by box,
// the frozen columns and the header's switches; damaged stores load what
// they can and never crash or carry unusable numbers.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/reportcontrol/ReportFixture.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace VNT;

namespace {

// Stores the report through an archive into a memory file that grows as needed, then copies the
// bytes into a vector, so the caller has nothing to free.
std::vector<win::BYTE> saved(CSTKReportControl& report) {
    win::CMemFile file;
    {
        win::CArchive ar(&file, win::CArchive::store);
        report.SerializeState(ar);
        // Close writes out what the archive still buffers. Without it the length read below could
        // miss the end of the store.
        ar.Close();
    }
    const auto size = static_cast<std::size_t>(file.GetLength());
    // Detach hands over the file's buffer and leaves the file empty, so the length has to be taken
    // first. The buffer comes from the C heap, hence free and not delete.
    win::BYTE* bytes = file.Detach();
    std::vector<win::BYTE> out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

// The data is taken by value because the memory file works directly on the vector's buffer. The
// copy lives until both the archive and the file are gone, and a caller's own vector stays as it
// was.
void load(CSTKReportControl& report, std::vector<win::BYTE> data) {
    win::CMemFile file(data.data(), static_cast<win::UINT>(data.size()));
    win::CArchive ar(&file, win::CArchive::load);
    report.SerializeState(ar);
}

// The state the settings carry, as one line.
std::string state(reporttest::Report& report) {
    // Orders are written as captions, not indexes, so a column restored to the wrong place shows
    // up as a difference. A visible column Name, 150 wide and sorted downward, reads "Name:150- ".
    std::string out;
    for (int i = 0; i < report.GetColumns()->GetCount(); ++i) {
        CSTKReportColumn* c = report.column(i);
        out += c->GetCaption().str() + ":" + std::to_string(c->GetStaticWidth()) + (c->IsVisible() ? "" : "(hidden)") +
               (c->IsSortedIncreasing() ? "" : "-") + " ";
    }
    out += "groups=";
    for (int i = 0; i < report.GetColumns()->GetGroupsOrder()->GetCount(); ++i)
        out += report.GetColumns()->GetGroupsOrder()->GetAt(i)->GetCaption().str() + ",";
    out += " sort=";
    for (int i = 0; i < report.GetColumns()->GetSortOrder()->GetCount(); ++i)
        out += report.GetColumns()->GetSortOrder()->GetAt(i)->GetCaption().str() + ",";
    CSTKReportHeader* header = report.GetReportHeader();
    out += " box=" + std::to_string(report.IsGroupBoxVisible()) +
           " frozen=" + std::to_string(report.GetFreezeColumnsCount()) +
           " step=" + std::to_string(report.m_nHScrollStep) +
           " sortable=" + std::to_string(header->m_bAllowColumnSort) +
           " auto=" + std::to_string(header->IsAutoColumnSizing()) +
           " groupsOnClick=" + std::to_string(header->m_bShowItemsInGroups);
    return out;
}

reporttest::Report* arranged() {
    // The caller owns the report; both tests put it into a unique_ptr at once.
    auto* report = new reporttest::Report({"Name", "Kind", "Date", "Size"});
    for (int i = 0; i < report->GetColumns()->GetCount(); ++i)
        report->column(i)->SetInternalName(report->column(i)->GetCaption());
    report->add({"b", "x", "1", "9"});
    report->add({"a", "y", "2", "8"});
    // Automatic sizing goes off before the width is set, so that the 150 is not fitted to the
    // control again.
    report->GetReportHeader()->SetAutoColumnSizing(win::FALSE);
    report->column(0)->SetWidth(150);
    report->column(3)->SetVisible(win::FALSE);
    // Positions shift from here on, which is why the lines below look columns up by caption and no
    // longer by index.
    report->GetColumns()->MoveColumn(0, 2);
    report->GetColumns()->GetGroupsOrder()->Add(report->GetColumns()->Find("Kind"));
    report->GetColumns()->GetSortOrder()->Add(report->GetColumns()->Find("Name"));
    report->GetColumns()->Find("Name")->SetSortIncreasing(win::FALSE);
    report->m_bShowGroupBox = win::TRUE;
    report->SetFreezeColumnsCount(1);
    report->m_nHScrollStep = 11;
    report->GetReportHeader()->m_bAllowColumnSort = win::FALSE;
    report->GetReportHeader()->m_bShowItemsInGroups = win::TRUE;
    report->Populate();
    return report;
}

}  // namespace

TEST(ReportSettings, RoundTripKeepsTheView) {
    std::unique_ptr<reporttest::Report> from(arranged());
    reporttest::Report to({"Name", "Kind", "Date", "Size"});
    for (int i = 0; i < to.GetColumns()->GetCount(); ++i)
        to.column(i)->SetInternalName(to.column(i)->GetCaption());
    to.add({"b", "x", "1", "9"});
    to.add({"a", "y", "2", "8"});
    // The test does not call Populate on the target itself, so equal rows below can only come from
    // the load having done it.
    load(to, saved(*from));
    EXPECT_EQ(state(to), state(*from));
    EXPECT_EQ(to.shown(), from->shown()) << "the loaded view is populated";
}

TEST(ReportSettings, DamagedStoresLoadWhatTheyCan) {
    std::unique_ptr<reporttest::Report> from(arranged());
    const std::vector<win::BYTE> good = saved(*from);
    // Every cut of the store, and every byte turned over once.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        // A fresh report for each cut keeps the leftovers of one damaged load from hiding or
        // causing a failure in the next. The first cut is 0, an empty store.
        reporttest::Report to({"Name", "Kind", "Date", "Size"});
        load(to, std::vector<win::BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        for (int i = 0; i < to.GetColumns()->GetCount(); ++i) {
            EXPECT_GE(to.column(i)->GetStaticWidth(), 0) << cut;
            EXPECT_LE(to.column(i)->GetStaticWidth(), CSTKReportColumn::kMaxWidth) << cut;
        }
        EXPECT_GE(to.m_nHScrollStep, 1) << cut;
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::vector<win::BYTE> bad = good;
        // The complement flips all eight bits: 0x01 becomes 0xFE, and a top byte of 0x00 becomes
        // 0xFF, which turns a small signed number negative. Counts, widths and flags are thus
        // pushed far out of range.
        bad[at] = static_cast<win::BYTE>(~bad[at]);
        reporttest::Report to({"Name", "Kind", "Date", "Size"});
        load(to, bad);
        for (int i = 0; i < to.GetColumns()->GetCount(); ++i) {
            EXPECT_GE(to.column(i)->GetStaticWidth(), 0) << at;
            EXPECT_LE(to.column(i)->GetStaticWidth(), CSTKReportColumn::kMaxWidth) << at;
        }
        EXPECT_GE(to.GetFreezeColumnsCount(), 0) << at;
        EXPECT_GE(to.m_nHScrollStep, 1) << at;
        // More sort entries than columns would mean that a column was entered twice or that a
        // damaged count was believed.
        EXPECT_LE(to.GetColumns()->GetSortOrder()->GetCount(), to.GetColumns()->GetCount()) << at;
    }
}
