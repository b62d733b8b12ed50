/*
 * Tests a report's column collection: moving columns, the sort order, sharing out width, the group
 * indent and loading saved column state. The reports never get a window, so the width test calls
 * the header's layout step itself. Table-driven tests build a fresh report for each case, since
 * the calls under test change it. The state tests write one report to an XML exchange and read
 * that document into a second report with other columns.
 */
#include "toolkit/reportcontrol/columns/ReportColumns.h"

#include "toolkit/reportcontrol/ReportFixture.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using reporttest::Report;

namespace {

// Joins the captions in collection order; with one-letter captions, BCADE means that A now stands
// third.
std::string captions(const CSTKReportColumns* columns) {
    std::string out;
    for (int i = 0; i < columns->GetCount(); ++i)
        out += columns->GetAt(i)->GetCaption().str();
    return out;
}

TEST(ReportColumns, MoveColumn) {
    // The target counts positions before the column is taken out, and the answer is where it ends
    // up: A moved to 3 lands in front of D, at index 2. A target of 9 means the end, a target of
    // -1 is refused with -1, and a source of 9 moves nothing but gives the target back.
    const struct {
        int to;
        int from;
        int answer;
        const char* order;
    } cases[] = {
        {3, 0, 2, "BCADE"},   {0, 3, 0, "DABCE"}, {2, 2, 2, "ABCDE"},
        {-1, 2, -1, "ABCDE"}, {1, 9, 1, "ABCDE"}, {9, 0, 4, "BCDEA"},
    };
    for (const auto& c : cases) {
        Report report({"A", "B", "C", "D", "E"});
        EXPECT_EQ(report.GetColumns()->MoveColumn(c.to, c.from), c.answer) << c.from << " to " << c.to;
        EXPECT_EQ(captions(report.GetColumns()), c.order) << c.from << " to " << c.to;
    }
}

TEST(ReportColumns, OrderInsertAt) {
    // The order starts with A, B and C; D is the column not yet in it. Positions count before
    // removal, so A to 3 ends at 2 and B to 2 stays at 1, while D goes in exactly where asked.
    const struct {
        const char* name;
        int position;
        int column;
        int answer;
        const char* order;
    } cases[] = {
        {"current position", 1, 1, 1, "ABC"},
        {"beyond the end", 9, 0, 2, "BCA"},
        {"one later is the same place", 2, 1, 1, "ABC"},
        {"forward", 3, 0, 2, "BCA"},
        {"back", 0, 2, 0, "CAB"},
        {"new column", 1, 3, 1, "ADBC"},
        {"negative", -1, 0, -1, "ABC"},
    };
    for (const auto& c : cases) {
        Report report({"A", "B", "C", "D"});
        CSTKReportColumnOrder* order = report.GetColumns()->GetSortOrder();
        for (int i = 0; i < 3; ++i)
            order->Add(report.column(i));
        EXPECT_EQ(order->InsertAt(c.position, report.column(c.column)), c.answer) << c.name;
        std::string got;
        for (int i = 0; i < order->GetCount(); ++i)
            got += order->GetAt(i)->GetCaption().str();
        EXPECT_EQ(got, c.order) << c.name;
    }
}

TEST(ReportColumns, AutoSizeSharesTheWidthLeft) {
    // 500 less the fixed 120 and 80 leaves 300. 250 leaves just 50, so the minimum of 120 wins and
    // the columns together exceed the width given.
    const struct {
        const char* name;
        int width;
        int minWidth;
        int expected;
    } cases[] = {
        {"takes what the fixed ones leave", 500, 10, 300},
        {"never below its minimum", 250, 120, 120},
    };
    for (const auto& c : cases) {
        Report report({});
        report.AddColumnObject(new CSTKReportColumn(0, "Fixed", 120, win::FALSE));
        auto* grow = report.AddColumnObject(new CSTKReportColumn(1, "Grow", 40));
        report.AddColumnObject(new CSTKReportColumn(2, "Fixed2", 80, win::FALSE));
        grow->SetMinWidth(c.minWidth);
        EXPECT_EQ(grow->GetWidth(), 40) << "no window, no layout: " << c.name;
        report.GetReportHeader()->AdjustColumnsWidth(c.width, 0);
        EXPECT_EQ(grow->GetWidth(), c.expected) << c.name;
        EXPECT_EQ(report.column(0)->GetWidth(), 120) << c.name;
    }
}

TEST(ReportColumns, FixedFirstColumnCarriesTheGroupIndent) {
    Report report({});
    auto* fixed = report.AddColumnObject(new CSTKReportColumn(0, "Fixed", 100, win::FALSE));
    auto* other = report.AddColumnObject(new CSTKReportColumn(1, "Other", 100, win::FALSE));
    EXPECT_FALSE(fixed->IsResizable());
    EXPECT_FALSE(fixed->IsAutoSize());
    report.SetGroupCount(3);  // indent 20 * (3 - 1)
    EXPECT_EQ(fixed->GetWidth(), 140);
    EXPECT_EQ(other->GetWidth(), 100);
}

// Saves the column state of one report and loads it into another whose
// columns are in a different order, under a given schema.
TEST(ReportColumns, StateSchemasMatchByItemIndexUpTo23) {
    const struct {
        int schema;
        const char* order;
        int headerAlignment;
    } cases[] = {
        // Up to 23 the names are ignored: the stored item indexes 1, 0
        // name the columns "y" and "x" of the loading report.
        {21, "yxz", -1},
        {23, "yxz", 2},
        // From 24 the internal names decide: "b" then "a".
        {24, "xyz", 2},
    };
    for (const auto& c : cases) {
        Report saved({"A", "B"});
        saved.column(0)->SetInternalName("a");
        saved.column(1)->SetInternalName("b");
        saved.GetColumns()->MoveColumn(0, 1);  // B, A
        // After the move column 0 is B, so the alignment belongs to the entry stored first, and
        // the sort entry below is A.
        saved.column(0)->SetHeaderAlignment(2);
        saved.GetColumns()->GetSortOrder()->Add(saved.column(1));
        CSTKPropExchangeXMLNode out(win::FALSE, nullptr, "State");
        ASSERT_TRUE(out.PrepareExchange());
        saved.GetColumns()->DoPropExchange(&out);

        // Item index 0 is named "b" here, 1 "a".
        Report loading({"x", "y", "z"});
        loading.column(0)->SetInternalName("b");
        loading.column(1)->SetInternalName("a");
        CSTKPropExchangeXMLNode in(win::TRUE, &out.GetDocument()->document.root(), "State", out.GetDocument());
        in.SetSchema(c.schema);
        ASSERT_TRUE(in.PrepareExchange());
        loading.GetColumns()->DoPropExchange(&in);
        std::string order;
        for (int i = 0; i < loading.GetColumns()->GetCount(); ++i)
            order += loading.column(i)->GetCaption().str();
        EXPECT_EQ(order, c.order) << c.schema;
        // -1 in the table marks a schema that does not bring the header alignment: under 21 the
        // column keeps 0, under 23 and 24 the stored 2 arrives.
        EXPECT_EQ(loading.column(0)->GetHeaderAlignment(), c.headerAlignment == -1 ? 0 : c.headerAlignment) << c.schema;
        EXPECT_EQ(loading.GetColumns()->GetSortOrder()->GetCount(), 1) << c.schema;
    }
}

TEST(ReportColumns, StoredItemIndexWithoutColumnFails) {
    Report saved({"A", "B", "C"});
    CSTKPropExchangeXMLNode out(win::FALSE, nullptr, "State");
    ASSERT_TRUE(out.PrepareExchange());
    saved.GetColumns()->DoPropExchange(&out);
    // Entries for items 0, 1 and 2 are stored, but this report has columns for 0 and 1 alone, so
    // the last entry finds no match.
    Report loading({"x", "y"});
    CSTKPropExchangeXMLNode in(win::TRUE, &out.GetDocument()->document.root(), "State", out.GetDocument());
    ASSERT_TRUE(in.PrepareExchange());
    try {
        loading.GetColumns()->DoPropExchange(&in);
        ADD_FAILURE() << "no exception";
    } catch (win::CArchiveException* e) {
        EXPECT_EQ(e->m_cause, win::CArchiveException::badIndex);
        // MFC throws its exceptions by pointer, so the handler that ends one must free it with
        // Delete.
        e->Delete();
    }
}

}  // namespace
