/*
 * Checks how Populate turns records into rows by filtering, sorting, grouping, tree children and
 * virtual mode, and what it keeps of focus and expansion. A typical test sets up columns and
 * records, changes the filter or the orders, calls Populate and compares the fixture's shown()
 * with the expected rows. Filters and orders are followed by Populate before the rows are read,
 * whereas SetExpanded changes the rows at once.
 */
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "toolkit/reportcontrol/ReportFixture.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using reporttest::Report;
using Texts = std::vector<std::string>;

namespace {

TEST(Populate, NoRecordsNoRowsNoFocus) {
    Report report;
    report.Populate();
    EXPECT_EQ(report.GetRows()->GetCount(), 0);
    EXPECT_EQ(report.GetFocusedRow(), nullptr);
    EXPECT_EQ(report.GetTopRowIndex(), 0);
    EXPECT_EQ(report.GetSelectedRows()->GetCount(), 0);
}

TEST(Populate, FilterWords) {
    // A record passes when each word is found in some searched column: xaby has ab in Name and CD
    // in zCdz under Kind, while ab fails for want of CD. Spaces and tabs both separate words; in
    // the second filter \tab is a tab and then ab.
    const struct {
        const char* name;
        const char* filter;
        bool searchHidden;
        Texts shown;
    } cases[] = {
        {"both words, any columns, any case", "ab CD", false, {"xaby", "abcd", "locked"}},
        {"runs of blanks make no empty words", " \tab \t CD\t", false, {"xaby", "abcd", "locked"}},
        {"a hidden column is not searched", "secret", false, {"locked"}},
        {"unless asked to", "secret", true, {"hidden", "locked"}},
        {"no filter", "", false, {"xaby", "abcd", "ab", "hidden", "locked"}},
    };
    for (const auto& c : cases) {
        Report report({"Name", "Kind", "Note"});
        report.column(2)->SetVisible(win::FALSE);
        report.add({"xaby", "zCdz", ""});
        report.add({"abcd", "", ""});
        report.add({"ab", "", ""});
        report.add({"hidden", "", "secret"});
        // Locked and invisible at once, yet shown in each case: the lock overrides both the filter
        // and the visible flag.
        auto* locked = reporttest::textRecord({"locked", "", ""});
        locked->SetLocked(win::TRUE);
        locked->SetVisible(win::FALSE);
        report.AppendRecord(locked);
        report.SetFilterText(c.filter);
        report.SetFilterSearchingHidden(c.searchHidden);
        report.Populate();
        EXPECT_EQ(report.shown(), c.shown) << c.name;
    }
}

TEST(Populate, UnfilterableColumnIsNeverSearched) {
    Report report({"Name", "Kind"});
    report.column(1)->SetFilterable(win::FALSE);
    report.add({"a", "needle"});
    report.SetFilterText("needle");
    // Even this switch does not bring an unfilterable column back into the search.
    report.SetFilterSearchingHidden(win::TRUE);
    report.Populate();
    EXPECT_EQ(report.GetRows()->GetCount(), 0);
}

// Descending reverses the keys but not the ties: 1 stays before 3 and 5 before 6. Reading the
// ascending result backwards would break that. The long key begins with "same" and so sorts after
// it, and its two copies must still tie.
TEST(Populate, EqualKeysKeepCollectionOrder) {
    for (bool increasing : {true, false}) {
        Report report({"Name", "Key"});
        report.add({"1", "same"});
        report.add({"2", "b"});
        report.add({"3", "same"});
        report.add({"4", ""});
        report.add({"5", "same key beyond eight bytes"});
        report.add({"6", "same key beyond eight bytes"});
        report.column(1)->SetSortIncreasing(increasing);
        report.GetColumns()->GetSortOrder()->Add(report.column(1));
        report.Populate();
        EXPECT_EQ(report.shown(),
                  increasing ? Texts({"4", "2", "1", "3", "5", "6"}) : Texts({"5", "6", "1", "3", "2", "4"}))
            << (increasing ? "ascending" : "descending");
    }
}

TEST(Populate, DecreasingColumnReversesOnlyItself) {
    Report report({"Name", "Major", "Minor"});
    report.add({"1", "a", "x"});
    report.add({"2", "b", "x"});
    report.add({"3", "a", "y"});
    report.add({"4", "b", "y"});
    // Major runs b before a, while Minor still runs x before y inside each, giving 2, 4, 1, 3.
    // Reversing the whole comparison would give 4, 2, 3, 1.
    report.column(1)->SetSortIncreasing(win::FALSE);
    report.GetColumns()->GetSortOrder()->Add(report.column(1));
    report.GetColumns()->GetSortOrder()->Add(report.column(2));
    report.Populate();
    EXPECT_EQ(report.shown(), Texts({"2", "4", "1", "3"}));
}

// Plain texts sort on their gathered texts, other items through Compare:
// both orders must be the items' own.
TEST(Populate, SortsTextsAndNumbersByTheirKind) {
    for (bool numbers : {false, true}) {
        Report report({"Name", "Key"});
        int n = 1;
        // As numbers the keys run 1, 2.5, 2.5, 10; as texts "10" comes before "2.5" because the
        // first characters decide. Records 1 and 3 tie either way and keep their order.
        for (double key : {2.5, 10.0, 2.5, 1.0}) {
            auto* record = reporttest::textRecord({std::to_string(n++).c_str()});
            if (numbers)
                record->AddItem(new CSTKReportRecordItemNumber(key));
            else
                record->AddItem(new CSTKReportRecordItemText(key == 10.0 ? "10" : key == 1.0 ? "1" : "2.5"));
            report.AppendRecord(record);
        }
        report.GetColumns()->GetSortOrder()->Add(report.column(1));
        report.Populate();
        EXPECT_EQ(report.shown(), numbers ? Texts({"4", "1", "3", "2"}) : Texts({"4", "2", "1", "3"}))
            << (numbers ? "numbers" : "texts");
    }
}

TEST(Populate, GroupsByCaption) {
    // Groups come out ordered by value though no sort column is set. Without case sensitivity a
    // and A share one group, captioned a here; with it A sorts before a, so record 2 comes first.
    const struct {
        const char* name;
        bool caseSensitive;
        std::vector<const char*> kinds;
        Texts shown;
    } cases[] = {
        {"a b a", true, {"a", "b", "a"}, {"[Kind: a]", "1", "3", "[Kind: b]", "2"}},
        {"case folds without case sensitivity", false, {"a", "A", "a"}, {"[Kind: a]", "1", "2", "3"}},
        {"case splits with it", true, {"a", "A", "a"}, {"[Kind: A]", "2", "[Kind: a]", "1", "3"}},
    };
    for (const auto& c : cases) {
        Report report({"Name", "Kind"});
        report.GetRecords()->SetCaseSensitive(c.caseSensitive);
        int n = 1;
        for (const char* kind : c.kinds) {
            const std::string name = std::to_string(n++);
            report.add({name.c_str(), kind});
        }
        report.GetColumns()->GetGroupsOrder()->Add(report.column(1));
        report.Populate();
        EXPECT_EQ(report.shown(), c.shown) << c.name;
        // Counts grouping columns, not group rows: the first case shows two groups and still gives
        // 1.
        EXPECT_EQ(report.GetGroupCount(), 1) << c.name;
    }
}

TEST(Populate, TwoGroupLevelsNest) {
    Report report({"Name", "Kind", "Color"});
    report.add({"1", "a", "red"});
    report.add({"2", "a", "blue"});
    report.add({"3", "b", "red"});
    report.add({"4", "a", "red"});
    // The order of these two calls sets the nesting, Kind outside and Color inside. Color groups
    // are formed within each Kind, so red appears twice.
    report.GetColumns()->GetGroupsOrder()->Add(report.column(1));
    report.GetColumns()->GetGroupsOrder()->Add(report.column(2));
    report.Populate();
    EXPECT_EQ(report.shown(),
              Texts({"[Kind: a]", "[Color: blue]", "2", "[Color: red]", "1", "4", "[Kind: b]", "[Color: red]", "3"}));
}

TEST(Populate, FocusFollowsTheRecordAcrossPopulate) {
    Report report({"Name"});
    for (const char* name : {"c", "a", "b"})
        report.add({name});
    report.Populate();
    report.SetFocusedRow(report.GetRows()->GetAt(2));  // "b"
    // Sorting turns c, a, b into a, b, c. The focus must go with record b from index 2 to 1;
    // staying at 2 would land on c.
    report.GetColumns()->GetSortOrder()->Add(report.column(0));
    report.Populate();
    ASSERT_NE(report.GetFocusedRow(), nullptr);
    EXPECT_EQ(report.GetFocusedRow()->GetIndex(), 1);
    EXPECT_EQ(report.GetFocusedRow()->GetRecord()->GetItem(0)->GetCaption(nullptr).str(), "b");
    EXPECT_EQ(report.GetSelectedRows()->GetCount(), 1);
    EXPECT_TRUE(report.GetSelectedRows()->Contains(report.GetFocusedRow()));
}

TEST(Populate, CollapsingAGroupWithSelectedChildrenSelectsIt) {
    Report report({"Name", "Kind"});
    report.add({"1", "a"});
    report.add({"2", "a"});
    report.add({"3", "b"});
    report.GetColumns()->GetGroupsOrder()->Add(report.column(1));
    report.Populate();
    // [a] 1 2 [b] 3
    report.GetSelectedRows()->Select(report.GetRows()->GetAt(1));
    report.GetSelectedRows()->Add(report.GetRows()->GetAt(2));
    // Collapsing takes away rows 1 and 2, which hold the selection, so it passes to their group
    // row. The block from 0 to 1 has an exclusive end and covers row 0 alone.
    report.GetRows()->GetAt(0)->SetExpanded(win::FALSE);
    EXPECT_EQ(report.shown(), Texts({"[Kind: a]", "[Kind: b]", "3"}));
    ASSERT_EQ(report.GetSelectedRows()->GetBlocks().size(), 1u);
    EXPECT_EQ(report.GetSelectedRows()->GetBlocks()[0].nIndexBegin, 0);
    EXPECT_EQ(report.GetSelectedRows()->GetBlocks()[0].nIndexEnd, 1);
    report.GetRows()->GetAt(0)->SetExpanded(win::TRUE);
    EXPECT_EQ(report.shown(), Texts({"[Kind: a]", "1", "2", "[Kind: b]", "3"}));
    // Rows behind the group shift by two on collapsing and expanding, so their indexes must be
    // renumbered to match their positions.
    for (int i = 0; i < report.GetRows()->GetCount(); ++i)
        EXPECT_EQ(report.GetRows()->GetAt(i)->GetIndex(), i);
}

TEST(Populate, ExpansionSurvivesPopulateThroughTheRecord) {
    Report report({"Name"});
    auto* parent = reporttest::textRecord({"parent"});
    parent->GetChildRecords()->Add(reporttest::textRecord({"child"}));
    report.AppendRecord(parent);
    report.Populate();
    EXPECT_EQ(report.shown(), Texts({"parent"}));
    report.GetRows()->GetAt(0)->SetExpanded(win::TRUE);
    EXPECT_EQ(report.shown(), Texts({"parent", "child"}));
    // A second Populate must not fold the parent again; the child stays visible, at depth 1.
    report.Populate();
    EXPECT_EQ(report.shown(), Texts({"parent", "child"}));
    EXPECT_EQ(report.GetRows()->GetAt(1)->GetTreeDepth(), 1);
}

TEST(Populate, VirtualModeShowsOneRowForEveryRecord) {
    Report report({"Name"});
    report.SetVirtualMode(reporttest::textRecord({"v"}), 1000000);
    report.Populate();
    EXPECT_EQ(report.GetRows()->GetCount(), 1000000);
    // One row object stands for both indexes, and it reports the index it was last fetched for.
    // Code in virtual mode must not hold on to one row while fetching another.
    EXPECT_EQ(report.GetRows()->GetAt(5), report.GetRows()->GetAt(999999));
    EXPECT_EQ(report.GetRows()->GetAt(999999)->GetIndex(), 999999);
}

}  // namespace
