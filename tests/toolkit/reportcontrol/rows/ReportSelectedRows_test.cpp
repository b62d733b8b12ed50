/*
 * Tests a selection kept as ordered blocks of row indexes whose end is exclusive: [5,7) means rows
 * 5 and 6. Tests start from a Selection with ten plain rows, apply operations and compare the
 * blocks, the notifications or the rows found. They cover joining and splitting blocks, moving
 * them when rows fold or unfold, and walking through the selected rows.
 */
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include "toolkit/reportcontrol/ReportFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using Block = CSTKReportSelectedRows::SELECTED_BLOCK;

namespace {

// Ten rows, nothing selected.
struct Selection : reporttest::Report {
    Selection() : reporttest::Report({"Name"}) {
        for (int i = 0; i < 10; ++i)
            add({"row"});
        Populate();
        // Cleared after Populate and before the log is emptied, so that neither an earlier
        // selection nor its notifications reach a test.
        GetSelectedRows()->Clear();
        notifications.clear();
    }
    CSTKReportRow* row(int i) const { return GetRows()->GetAt(i); }
    CSTKReportSelectedRows* selected() const { return GetSelectedRows(); }
};

// Joins the blocks with no separator, as in "[5,6)[7,8)"; no blocks give an empty string.
std::string text(const std::vector<Block>& blocks) {
    std::string out;
    for (const Block& b : blocks)
        out += "[" + std::to_string(b.nIndexBegin) + "," + std::to_string(b.nIndexEnd) + ")";
    return out;
}

TEST(ReportSelectedRows, BlockOperations) {
    struct Step {
        char op;  // a add, r remove, s select, b SelectBlock(anchor, row)
        int row;
    };
    // Blocks that touch must merge: adding 3 between [2,3) and [4,5) gives [2,5). Removing a row
    // inside a block splits it: [5,8) without 6 becomes [5,6)[7,8). Adding a selected row or
    // removing an unselected one changes nothing.
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* blocks;
        // -1 means the anchor is not checked.
        int anchor;
    } cases[] = {
        {"select 5, add 6", {{'s', 5}, {'a', 6}}, "[5,7)", -1},
        {"then remove 5", {{'s', 5}, {'a', 6}, {'r', 5}}, "[6,7)", -1},
        {"remove 6 from [5,8)", {{'s', 5}, {'a', 6}, {'a', 7}, {'r', 6}}, "[5,6)[7,8)", -1},
        {"add before a block", {{'s', 5}, {'a', 4}}, "[4,6)", -1},
        {"add between blocks joins them", {{'s', 2}, {'a', 4}, {'a', 3}}, "[2,5)", -1},
        {"add apart keeps order", {{'s', 7}, {'a', 2}}, "[2,3)[7,8)", -1},
        {"add what is there", {{'s', 5}, {'a', 6}, {'a', 5}}, "[5,7)", -1},
        {"remove outside", {{'s', 5}, {'r', 8}}, "[5,6)", -1},
        {"shift from anchor 7 to 3", {{'b', 7}, {'b', 3}}, "[3,8)", 7},
    };
    for (const auto& c : cases) {
        Selection s;
        for (const Step& step : c.steps) {
            // A 'b' step passes its row as both arguments. After 7 and then 3, the block still
            // runs from the earlier anchor to the new row, giving [3,8), and the anchor stays at
            // 7.
            if (step.op == 'a')
                s.selected()->Add(s.row(step.row));
            else if (step.op == 'r')
                s.selected()->Remove(s.row(step.row));
            else if (step.op == 's')
                s.selected()->Select(s.row(step.row));
            else
                s.selected()->SelectBlock(step.row, step.row);
        }
        EXPECT_EQ(text(s.selected()->GetBlocks()), c.blocks) << c.name;
        if (c.anchor != -1)
            EXPECT_EQ(s.selected()->GetAnchor(), c.anchor) << c.name;
    }
}

TEST(ReportSelectedRows, BlocksFollowCollapseAndExpand) {
    // Collapsing 4 by 3 hides rows 5 to 7: a selected hidden row selects row 4 in its place, and
    // row 9 becomes 6. So [3,9) turns into [3,6), with old row 8 now at 5. Expanding 2 by 4 puts
    // new, unselected rows at 3 to 6, so [2,4) splits into [2,3) and [7,8).
    const struct {
        const char* name;
        std::vector<Block> before;
        bool expand;
        int index;
        int count;
        const char* after;
    } cases[] = {
        {"collapse 4 by 3 with 5 and 6 selected", {{5, 7}}, false, 4, 3, "[4,5)"},
        {"collapse moves later blocks", {{1, 2}, {9, 10}}, false, 4, 3, "[1,2)[6,7)"},
        {"collapse keeps the row's own block", {{3, 9}}, false, 4, 3, "[3,6)"},
        {"collapse of a selected row and child joins", {{4, 5}, {6, 7}}, false, 4, 3, "[4,5)"},
        {"expand 2 by 4 with [2,4) selected", {{2, 4}}, true, 2, 4, "[2,3)[7,8)"},
        {"expand moves later blocks", {{0, 1}, {5, 6}}, true, 2, 4, "[0,1)[9,10)"},
    };
    for (const auto& c : cases) {
        Selection s;
        // The blocks are set directly and the handlers called by hand; the report's ten rows are
        // flat and do not really fold.
        for (std::size_t i = 0; i < c.before.size(); ++i)
            s.selected()->InsertBlock(static_cast<int>(i), c.before[i].nIndexBegin, c.before[i].nIndexEnd);
        if (c.expand)
            s.selected()->OnExpanded(c.index, c.count);
        else
            s.selected()->OnCollapsed(c.index, c.count);
        EXPECT_EQ(text(s.selected()->GetBlocks()), c.after) << c.name;
    }
}

TEST(ReportSelectedRows, SelectingTheOnlySelectedRowAgainSendsNothing) {
    Selection s;
    s.selected()->Select(s.row(3));
    // Nothing was selected, so there is nothing to clear and one notification goes out. Replacing
    // row 3 by row 4 below sends two.
    EXPECT_EQ(s.notifications, (std::vector<std::pair<int, int>>{{kSTKReportNotifySelectionChanging, 0}}));
    // Reset so that the check below sees only what the repeated Select does.
    s.selected()->SetChanged(win::FALSE);
    s.notifications.clear();
    s.selected()->Select(s.row(3));
    EXPECT_TRUE(s.notifications.empty());
    EXPECT_FALSE(s.selected()->IsChanged());
    // Another row: cleared, then added.
    s.selected()->Select(s.row(4));
    EXPECT_EQ(s.notifications, (std::vector<std::pair<int, int>>{{kSTKReportNotifySelectionChanging, 2},
                                                                 {kSTKReportNotifySelectionChanging, 0}}));
}

TEST(ReportSelectedRows, EnumerationWalksTheBlocks) {
    Selection s;
    EXPECT_EQ(s.selected()->GetFirstSelectedRowPosition(), 0u);
    s.selected()->Select(s.row(1));
    s.selected()->Add(s.row(2));
    s.selected()->Add(s.row(5));
    std::vector<int> seen;
    // The position is 0 when nothing is selected. GetNextSelectedRow moves it on through its
    // argument and leaves 0 after the last row, which ends the loop. Rows 1 and 2 share a block
    // and row 5 has its own, so the walk steps both within a block and between blocks.
    std::uintptr_t position = s.selected()->GetFirstSelectedRowPosition();
    while (position)
        seen.push_back(s.selected()->GetNextSelectedRow(position)->GetIndex());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(s.selected()->GetCount(), 3);
    EXPECT_EQ(s.selected()->GetAt(2), s.row(5));
    // GetAt counts selected rows, not report rows: 2 gives the third one, row 5, and 3 lies past
    // the end.
    EXPECT_EQ(s.selected()->GetAt(3), nullptr);
    EXPECT_TRUE(s.selected()->Contains(s.row(2)));
    EXPECT_FALSE(s.selected()->Contains(s.row(3)));
}

}  // namespace
