/*
 * Tests stepping through, folding and searching the rows of a grouped report. Each test builds a
 * fresh Grouped with five visible rows: 0 and 3 are group rows, and 1, 2 and 4 show the records
 * "1", "2" and "3". GetRows gives the flat list of rows on show, while GetTreeRows gives the top
 * level, with record rows below their groups.
 */
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include "toolkit/reportcontrol/ReportFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using reporttest::Report;

namespace {

// [Kind: a] 1 2 [Kind: b] 3, group rows expanded.
struct Grouped : Report {
    Grouped() : Report({"Name", "Kind"}) {
        add({"1", "a"});
        add({"2", "a"});
        add({"3", "b"});
        // The records and the group column are in place before Populate builds the rows.
        GetColumns()->GetGroupsOrder()->Add(column(1));
        Populate();
    }
    CSTKReportRow* row(int i) const { return GetRows()->GetAt(i); }
};

TEST(ReportRows, NextAndPreviousStepOverExpandedGroups) {
    const struct {
        const char* name;
        bool next;
        int from;  // -1: no row
        bool skipGroups;
        int expected;
    } cases[] = {
        {"first of none", true, -1, false, 0},
        {"next", true, 2, false, 3},
        {"next over a group", true, 2, true, 4},
        {"next at the end stays", true, 4, true, 4},
        {"previous over a group", false, 4, true, 2},
        {"previous at the start: the last examined", false, 1, true, 0},
        {"previous", false, 4, false, 3},
    };
    for (const auto& c : cases) {
        Grouped report;
        CSTKReportRows* rows = report.GetRows();
        CSTKReportRow* from = c.from < 0 ? nullptr : report.row(c.from);
        // Stepping past either end returns a row, not null. From 2, skipping groups passes group
        // row 3 and gives 4. From 1 backwards, only group row 0 is left, so it is returned
        // although groups are to be skipped.
        CSTKReportRow* got = c.next ? rows->GetNext(from, c.skipGroups) : rows->GetPrev(from, c.skipGroups);
        ASSERT_NE(got, nullptr) << c.name;
        EXPECT_EQ(got->GetIndex(), c.expected) << c.name;
    }
}

TEST(ReportRows, CollapseAllThenExpandAllRestoresTheRows) {
    Grouped report;
    const std::vector<std::string> all = report.shown();
    report.CollapseAll();
    EXPECT_EQ(report.shown(), (std::vector<std::string>{"[Kind: a]", "[Kind: b]"}));
    report.ExpandAll();
    EXPECT_EQ(report.shown(), all);
    for (int i = 0; i < report.GetRows()->GetCount(); ++i)
        EXPECT_EQ(report.row(i)->GetIndex(), i);
}

TEST(ReportRows, FindInTreeReachesChildRows) {
    Grouped report;
    CSTKReportRecord* third = report.GetRecords()->GetAt(2);
    // Find looks only at the top-level rows, which are groups here; FindInTree also goes down into
    // their children.
    EXPECT_EQ(report.GetTreeRows()->Find(third), nullptr);
    ASSERT_NE(report.GetTreeRows()->FindInTree(third), nullptr);
    EXPECT_EQ(report.GetTreeRows()->FindInTree(third)->GetRecord(), third);
}

}  // namespace
