/*
 * Changes a populated report one record at a time and checks that the rows end up as a full
 * rebuild would leave them. Each test fills a report, calls Populate once so that rows exist,
 * makes one change in place, and then compares the shown texts with a fresh Populate or with a
 * fixed list. Record counts, row indexes, tree depth and the count of live allocations show
 * whether the bookkeeping followed the rows.
 */
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "toolkit/reportcontrol/ReportFixture.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using reporttest::Report;
using Texts = std::vector<std::string>;

namespace {

// Records placed in place land where Populate would put them.
TEST(RecordsInPlace, AddLandsWherePopulateWouldPutIt) {
    // Existing kinds are c, b and d. Ungrouped, "bb" belongs between b and c; grouped, "b" joins a
    // group, while "a" and "z" need new groups at either end.
    const struct {
        const char* name;
        bool grouped;
        const char* kind;
    } cases[] = {
        {"sorted", false, "bb"},
        {"into an existing group", true, "b"},
        {"a new group before", true, "a"},
        {"a new group at the end", true, "z"},
    };
    for (const auto& c : cases) {
        Report report({"Name", "Kind"});
        report.add({"1", "c"});
        report.add({"2", "b"});
        report.add({"3", "d"});
        // Equal keys go before their equals in place (and by collection
        // order in Populate): the keys here differ.
        if (c.grouped)
            report.GetColumns()->GetGroupsOrder()->Add(report.column(1));
        report.GetColumns()->GetSortOrder()->Add(report.column(c.grouped ? 0 : 1));
        report.Populate();
        report.AddRecordInPlace(reporttest::textRecord({"4", c.kind}));
        const Texts inPlace = report.shown();
        // An insertion shifts the rows after it, so their stored indexes have to be renumbered
        // too.
        for (int i = 0; i < report.GetRows()->GetCount(); ++i)
            EXPECT_EQ(report.GetRows()->GetAt(i)->GetIndex(), i) << c.name;
        report.Populate();
        EXPECT_EQ(inPlace, report.shown()) << c.name;
    }
}

TEST(RecordsInPlace, RemovingTheLastRecordOfAGroupRemovesTheGroup) {
    Report report({"Name", "Kind"});
    report.add({"1", "a"});
    report.add({"2", "b"});
    report.add({"3", "a"});
    report.GetColumns()->GetGroupsOrder()->Add(report.column(1));
    report.Populate();
    // Record 1 is the only one of kind b, so its group row has to go with it.
    CSTKReportRecord* lone = report.GetRecords()->GetAt(1);
    EXPECT_TRUE(report.RemoveRecordInPlace(lone));
    EXPECT_EQ(report.shown(), Texts({"[Kind: a]", "1", "3"}));
    EXPECT_EQ(report.GetRecords()->GetCount(), 2);
    // Row 0 is now the group row of kind a; removing it takes both of its records along.
    EXPECT_TRUE(report.RemoveRowInPlace(report.GetRows()->GetAt(0)));
    EXPECT_TRUE(report.shown().empty());
    EXPECT_EQ(report.GetRecords()->GetCount(), 0);
    EXPECT_EQ(report.GetTreeRows()->GetCount(), 0);
}

TEST(RecordsInPlace, RepositionFollowsAChangedValue) {
    // Counted before the inner scope, so that the report's own destruction falls between the two
    // counts.
    const long live = CSTKReportDataAllocator::GetLiveCount();
    {
        Report report({"Name", "Kind"});
        report.add({"1", "a"});
        report.add({"2", "b"});
        report.add({"3", "c"});
        report.GetColumns()->GetSortOrder()->Add(report.column(1));
        report.Populate();
        CSTKReportRecord* first = report.GetRecords()->GetAt(0);
        // Setting the value alone is not expected to move the row. With kinds z, b and c the order
        // after RepositionRecord is 2, 3, 1.
        static_cast<CSTKReportRecordItemText*>(first->GetItem(1))->SetValue("z");
        report.RepositionRecord(first);
        EXPECT_EQ(report.shown(), Texts({"2", "3", "1"}));
        EXPECT_EQ(report.GetRecords()->GetCount(), 3);
    }
    // Nothing is left behind, nothing is freed twice.
    EXPECT_EQ(CSTKReportDataAllocator::GetLiveCount(), live);
}

TEST(RecordsInPlace, ChildrenGoUnderTheirParentRow) {
    Report report({"Name"});
    auto* parent = reporttest::textRecord({"parent"});
    // Expanded beforehand, since the child is expected among the shown rows.
    parent->SetExpanded(win::TRUE);
    report.AppendRecord(parent);
    report.add({"other"});
    report.Populate();
    report.AddRecordInPlace(reporttest::textRecord({"child"}), parent);
    EXPECT_EQ(report.shown(), Texts({"parent", "child", "other"}));
    EXPECT_EQ(report.GetRows()->GetAt(1)->GetTreeDepth(), 1);
    EXPECT_EQ(parent->GetChildRecords()->GetCount(), 1);
}

}  // namespace
