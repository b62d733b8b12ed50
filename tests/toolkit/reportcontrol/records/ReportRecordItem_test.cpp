/*
 * Checks what record items show and how they compare: captions by kind, format and fixed text,
 * typed numbers, constraint lookup, sort priorities, group captions and date order. Most tests run
 * a table of cases, build fresh items for each entry and compare strings or comparison results. A
 * null column is passed where the item's own data should decide; a Report supplies a real column
 * where its caption or edit constraints matter. The items belong to no record, so Held or the
 * stack ends their life.
 */
#include "toolkit/reportcontrol/records/ReportRecordItem.h"

#include "toolkit/reportcontrol/ReportFixture.h"
#include "platform/mfc/ole/COleVariant.h"
#include "toolkit/reportcontrol/records/ItemFormat.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace VNT;
using reporttest::Report;

namespace {

// Releases an item the test made outside any record.
struct Held {
    // The caller gives up its reference to a freshly made item; the destructor hands it back
    // through InternalRelease, not delete.
    explicit Held(CSTKReportRecordItem* item) : item(item) {}
    ~Held() { item->InternalRelease(); }
    CSTKReportRecordItem* operator->() const { return item; }
    // Open to the tests because Compare takes a plain item pointer.
    CSTKReportRecordItem* item;
};

TEST(ReportRecordItem, CaptionsFollowKindFormatAndFixedCaption) {
    struct Case {
        const char* name;
        // Builds a new item on each call, so a format or caption set in one case cannot reach
        // another. The Held in the loop owns the result.
        std::function<CSTKReportRecordItem*()> make;
        const char* caption;
    };
    const Case cases[] = {
        {"plain text", [] { return new CSTKReportRecordItemText("abc"); }, "abc"},
        {"text through [%s]",
         [] {
             auto* item = new CSTKReportRecordItemText("abc");
             item->SetFormatString("[%s]");
             return item;
         },
         "[abc]"},
        {"fixed caption over format",
         [] {
             auto* item = new CSTKReportRecordItemText("abc");
             item->SetFormatString("[%s]");
             // The fixed caption replaces the whole result: the expected text is neither "[abc]"
             // nor "[fixed]", so the format is not applied to it either.
             item->SetCaption("fixed");
             return item;
         },
         "fixed"},
        {"number rounds", [] { return new CSTKReportRecordItemNumber(3.7); }, "4"},
        {"number with its format",
         [] {
             auto* item = new CSTKReportRecordItemNumber(3.25);
             item->SetFormatString("%.2f kg");
             return item;
         },
         "3.25 kg"},
        {"variant null",
         [] {
             win::VARIANT v;
             win::VariantInit(&v);
             // VariantInit leaves the type VT_EMPTY, so VT_NULL has to be set after it.
             v.vt = win::VT_NULL;
             return new CSTKReportRecordItemVariant(v);
         },
         ""},
        {"variant number as text", [] { return new CSTKReportRecordItemVariant(win::COleVariant(win::LONG(42))); },
         "42"},
        {"preview ignores caption",
         [] {
             auto* item = new CSTKReportRecordItemPreview("below");
             // The text item above lets a fixed caption win; a preview item keeps showing its
             // preview text.
             item->SetCaption("fixed");
             return item;
         },
         "below"},
        {"invalid date",
         [] {
             win::COleDateTime date;
             date.SetStatus(win::COleDateTime::invalid);
             return new CSTKReportRecordItemDateTime(date);
         },
         ""},
    };
    for (const Case& c : cases) {
        Held item(c.make());
        EXPECT_EQ(item->GetCaption(nullptr).str(), c.caption) << c.name;
    }
}

TEST(ReportRecordItem, TypedNumberIsStoredWhole) {
    CSTKReportRecordItemNumber item(0);
    item.OnEditChanged(nullptr, "12.75");
    // Only the caption rounds. The stored value keeps its fraction, so 12.75 shows as "13" without
    // being changed to 13.
    EXPECT_EQ(item.GetValue(), 12.75);
    EXPECT_EQ(item.GetCaption(nullptr).str(), "13");
}

TEST(ReportRecordItem, NullVariantUnderConstraintsShowsConstraintZero) {
    Report report({"State"});
    report.column(0)->GetEditOptions()->m_bConstraintEdit = win::TRUE;
    report.column(0)->GetEditOptions()->AddConstraint("Off", 0);
    report.column(0)->GetEditOptions()->AddConstraint("On", 1);
    win::VARIANT v;
    win::VariantInit(&v);
    v.vt = win::VT_NULL;
    Held null(new CSTKReportRecordItemVariant(v));
    Held on(new CSTKReportRecordItemVariant(win::COleVariant(win::LONG(1))));
    // A null variant is looked up as 0 and finds "Off". Without a column, the same kind of item
    // shows an empty caption.
    EXPECT_EQ(null->GetCaption(report.column(0)).str(), "Off");
    EXPECT_EQ(on->GetCaption(report.column(0)).str(), "On");
}

TEST(ReportRecordItem, SortPrioritiesOverrideText) {
    struct Case {
        int first;
        int second;
        int expected;
    };
    // The result is first minus second: 5 - 2 = 3, -1 - 2 = -3, 2 - (-1) = 3. The last pair would
    // give 2147483649, beyond int, and stops at 2147483647. By text "zzz" comes after "aaa", so
    // the negative result shows that the priority decides.
    const Case cases[] = {{5, 2, 3}, {-1, 2, -3}, {2, -1, 3}, {2147483647, -2, 2147483647}};
    for (const Case& c : cases) {
        Held a(new CSTKReportRecordItemText("zzz"));
        Held b(new CSTKReportRecordItemText("aaa"));
        a->SetSortPriority(c.first);
        b->SetSortPriority(c.second);
        EXPECT_EQ(a->Compare(nullptr, b.item), c.expected) << c.first << " against " << c.second;
    }
}

TEST(ReportRecordItem, GroupCaptionFallsBackToColumnAndCaption) {
    Report report({"Kind"});
    struct Case {
        int priority;
        const char* groupCaption;
        const char* expected;
    };
    // An empty group caption gives the column caption, a colon and the item caption, whether the
    // priority is -1 or 0. A caption that is set replaces all of that, the "Kind: " prefix
    // included.
    const Case cases[] = {{-1, "", "Kind: tree"}, {0, "", "Kind: tree"}, {-1, "Plants", "Plants"}};
    for (const Case& c : cases) {
        Held item(new CSTKReportRecordItemText("tree"));
        item->SetGroupPriority(c.priority);
        item->SetGroupCaption(c.groupCaption);
        EXPECT_EQ(item->GetGroupCaption(report.column(0)).str(), c.expected) << c.priority << " " << c.groupCaption;
    }
}

// Formats from stored or pasted data never reach the formatter unless they
// hold exactly one conversion of the item's kind.
TEST(ReportRecordItem, UnsafeFormatsShowThePlainValue) {
    struct Case {
        const char* format;
        const char* text;
        const char* number;
    };
    // Each format is tried on both kinds, so "%.1f" works for the number (3.8) and is refused for
    // the text, and "<%s>" the other way round. Doubled percent signs are literals and do not
    // count as conversions, hence "%abc%". A refused format shows the number in full as 3.75, not
    // rounded to 4 as a number with no format would be.
    const Case cases[] = {
        {"%n", "abc", "3.75"},      {"%s%s", "abc", "3.75"}, {"%d", "abc", "3.75"},     {"%*s", "abc", "3.75"},
        {"%10000s", "abc", "3.75"}, {"%.1f", "abc", "3.8"},  {"<%s>", "<abc>", "3.75"}, {"%%%s%%", "%abc%", "3.75"},
        {"%s %", "abc", "3.75"},    {"%Lf", "abc", "3.75"},
    };
    for (const Case& c : cases) {
        Held text(new CSTKReportRecordItemText("abc"));
        Held number(new CSTKReportRecordItemNumber(3.75));
        text->SetFormatString(c.format);
        number->SetFormatString(c.format);
        EXPECT_EQ(text->GetCaption(nullptr).str(), c.text) << c.format;
        EXPECT_EQ(number->GetCaption(nullptr).str(), c.number) << c.format;
    }
}

TEST(ReportRecordItem, DatesOrderBeforeTheEpochByTime) {
    // 29 December 1899 at 06:00 is -1.25, at 18:00 -1.75: the later time
    // has the smaller raw number.
    Held morning(new CSTKReportRecordItemDateTime(win::COleDateTime(-1.25)));
    Held evening(new CSTKReportRecordItemDateTime(win::COleDateTime(-1.75)));
    // Comparing the raw numbers would turn both signs round, since -1.25 is greater than -1.75.
    EXPECT_LT(morning->Compare(nullptr, evening.item), 0);
    EXPECT_GT(evening->Compare(nullptr, morning.item), 0);
}

}  // namespace
