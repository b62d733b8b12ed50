// Print options: page header and footer texts from their format codes, the
// three columns' widths, the height a header or footer takes, and margins
// by the locale's measure.
#include "toolkit/reportcontrol/print/PrintOptions.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "toolkit/reportcontrol/locale/ReportControlLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace win;
using namespace VNT;

namespace {

// A DC over a bitmap that text can be measured and drawn in.
struct PrintDc {
    PrintDc() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 1200, 400);
        old = dc.SelectObject(&bitmap);
    }
    // The old bitmap goes back before the members are destroyed, so the bitmap is no longer
    // selected when it is deleted. Members go in reverse order: bitmap, then DC, then screen.
    ~PrintDc() { dc.SelectObject(old); }
    // Declared first so that the screen exists before the DC is created and outlives it.
    uitest::Screen screen{SIZE{800, 600}};
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

// Sets LC_ALL for one scope.
struct LocaleScope {
    // The old value is copied into a string because the pointer from getenv may not survive the
    // setenv below. Only the environment changes here, with no call to setlocale, so the scope
    // affects code that looks up LC_ALL after this point.
    explicit LocaleScope(const char* name) {
        const char* was = std::getenv("LC_ALL");
        had = was != nullptr;
        if (had)
            before = was;
        setenv("LC_ALL", name, 1);
    }
    ~LocaleScope() {
        if (had)
            setenv("LC_ALL", before.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    // Tells an unset variable from an empty one, so that the destructor removes what was not there
    // before instead of leaving it set to "".
    bool had = false;
    std::string before;
};

}  // namespace

TEST(PrintPageHeaderFooter, FormatCodesMakeThreeColumns) {
    struct Case {
        const char* format;
        UINT page, pages;
        std::string left, center, right;
    };
    // Codes are read from left to right: in "&&&p" on page 3 the first pair gives "&" and the
    // remaining "&p" gives "3". A page count of 0xFFFF means the end is unknown and prints as "*".
    // Only two "&b" codes split the text, so a third stays in the right column as written. The
    // "\\n" row holds a backslash and an n, which become a real line break.
    const Case cases[] = {
        {"Page &p of &P", 2, 5, "Page 2 of 5", "", ""},
        {"Page &p of &P", 2, 0xFFFF, "Page 2 of *", "", ""},
        {"&&p and &&&p", 3, 9, "&p and &3", "", ""},
        {"A&bB&bC", 1, 1, "A", "B", "C"},
        {"A&bB", 1, 1, "A", "B", ""},
        {"&bonly centre", 1, 1, "", "only centre", ""},
        {"A&bB&bC&bD", 1, 1, "A", "B", "C&bD"},
        {"one\\ntwo", 1, 1, "one\ntwo", "", ""},
        {"[&w]", 1, 1, "[Bricks]", "", ""},
    };
    for (const Case& c : cases) {
        CSTKReportViewPrintOptions options;
        CSTKPrintPageHeaderFooter* footer = options.GetPageFooter();
        footer->m_strFormatString = c.format;
        // The page number and the maximum must be set before FormatTexts, which takes the values
        // for "&p" and "&P" from here.
        CPrintInfo info;
        info.SetMaxPage(c.pages);
        info.m_nCurPage = c.page;
        footer->FormatTexts(&info, "Bricks");
        EXPECT_EQ(footer->m_strLeft.str(), c.left) << c.format;
        EXPECT_EQ(footer->m_strCenter.str(), c.center) << c.format;
        EXPECT_EQ(footer->m_strRight.str(), c.right) << c.format;
    }
}

TEST(PrintPageHeaderFooter, DateCodesUseTheLocale) {
    if (!CSTKReportControlLocale::HasLocale("de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE locale";
    LocaleScope german("de_DE.UTF-8");
    CSTKPrintOptions options;
    CSTKPrintPageHeaderFooter* header = options.GetPageHeader();
    // No date is passed in, so the result changes with the clock. The checks therefore cover only
    // the length, 10 for the date, 1 for the bar and 8 for the time, and the places of the
    // separators.
    header->m_strFormatString = "&d|&T";
    CPrintInfo info;
    header->FormatTexts(&info, nullptr);
    const std::string text = header->m_strLeft.str();
    // "13.12.2026|22:05:07": dots in the date, a 24-hour time.
    ASSERT_EQ(text.size(), 19u) << text;
    EXPECT_EQ(text[2], '.');
    EXPECT_EQ(text[5], '.');
    EXPECT_EQ(text[10], '|');
    EXPECT_EQ(text[13], ':');
}

TEST(PrintPageHeaderFooter, HeightsAndColumnWidths) {
    PrintDc p;
    CSTKPrintOptions options;
    CSTKPrintPageHeaderFooter* footer = options.GetPageFooter();
    // An empty format takes no space.
    RECT rect{0, 0, 900, 300};
    // Draw changes the rectangle it is given, and callers read the space used from it afterwards.
    footer->Draw(&p.dc, rect);
    EXPECT_EQ(rect.top, rect.bottom);

    // One text alone takes the whole width.
    SIZE l{}, c{}, r{};
    // The height of one line is kept to compare with the three-column layout below, measured in
    // the same DC with the same font.
    const int h = footer->Calc3ColSizes(&p.dc, 900, "", "", "Page 1", l, c, r);
    EXPECT_GT(h, 0);
    EXPECT_EQ(r.cx, 900);
    EXPECT_EQ(l.cx, 0);

    // Three texts share the width; the long one gets the widest column, and
    // none is narrower than a ninth.
    const CString longText = "a long centre text that needs far more room than the other two";
    // With a width of 900 the smallest column allowed is 900 / 9 = 100, which is what the
    // one-letter texts at the sides are checked against.
    const int h3 = footer->Calc3ColSizes(&p.dc, 900, "L", longText, "R", l, c, r);
    EXPECT_EQ(l.cx + c.cx + r.cx, 900);
    EXPECT_GT(c.cx, l.cx);
    EXPECT_GT(c.cx, r.cx);
    EXPECT_GE(l.cx, 100);
    EXPECT_GE(r.cx, 100);
    EXPECT_EQ(h3, h) << "one line each";

    // A header grows down from its top by its height and a gap of 3.
    CSTKPrintPageHeaderFooter* header = options.GetPageHeader();
    header->m_strFormatString = "A&bB&bC";
    CPrintInfo info;
    header->FormatTexts(&info, nullptr);
    CFont font;
    font.CreateFontIndirect(&header->m_lfFont);
    // Calc3ColSizes measures with whatever font the DC holds, so the header's own font is selected
    // to get a height comparable with the one Draw uses.
    CFont* was = p.dc.SelectObject(&font);
    const int inFont = header->Calc3ColSizes(&p.dc, 900, "A", "B", "C", l, c, r);
    // The old font is put back before Draw, which has to select the header's font by itself for
    // the heights to agree.
    p.dc.SelectObject(was);
    ASSERT_GT(inFont, 0);
    RECT top{0, 50, 900, 300};
    header->Draw(&p.dc, top, TRUE);
    // With a measured height of 16, for example, the bottom moves from 300 to 50 + 16 + 3 = 69.
    EXPECT_EQ(top.bottom, 50 + inFont + 3);
    // A page too narrow for three columns still lays them out.
    EXPECT_GE(header->Calc3ColSizes(&p.dc, 5, "A", "B", "C", l, c, r), 0);
}

TEST(PrintOptions, MarginsFollowTheLocalesMeasure) {
    struct Case {
        const char* locale;
        bool inches;
        LONG margin, himetric;
    };
    // Both rows check a conversion to hundredths of a millimetre. 500 thousandths of an inch is
    // half an inch, or 12.7 mm, giving 1270; the metric margin of 1000 is already in that unit and
    // stays the same.
    for (const Case& c : {Case{"en_US.UTF-8", true, 500, 1270}, Case{"de_DE.UTF-8", false, 1000, 1000}}) {
        if (!CSTKReportControlLocale::HasLocale(c.locale))
            continue;
        // The locale must be in place before the options are constructed, since the margins read
        // below are the defaults of a fresh object.
        LocaleScope scope(c.locale);
        CSTKReportViewPrintOptions options;
        EXPECT_EQ(options.IsMarginsMeasureInches() != FALSE, c.inches) << c.locale;
        EXPECT_EQ(options.m_rcMargins.left, c.margin) << c.locale;
        EXPECT_EQ(options.m_rcMargins.bottom, c.margin) << c.locale;
        EXPECT_EQ(options.GetMarginsHimetric().top, c.himetric) << c.locale;
        EXPECT_EQ(options.GetMarginsLP(nullptr).right, 0) << "no DC, no margins";
    }
}

TEST(PrintOptions, SetCopiesEverything) {
    CSTKReportViewPrintOptions from, to;
    // Four different values, so that a copy which mixed up the sides would show: right must arrive
    // as 3.
    from.m_rcMargins = RECT{1, 2, 3, 4};
    from.m_bBlackWhitePrinting = TRUE;
    from.m_nBlackWhiteContrast = 77;
    from.m_bRepeatHeaderRows = TRUE;
    from.GetPageFooter()->m_strFormatString = "&p";
    to.Set(&from);
    EXPECT_EQ(to.m_rcMargins.right, 3);
    EXPECT_TRUE(to.m_bBlackWhitePrinting);
    EXPECT_EQ(to.m_nBlackWhiteContrast, 77);
    EXPECT_TRUE(to.m_bRepeatHeaderRows);
    EXPECT_EQ(to.GetPageFooter()->m_strFormatString.str(), "&p");
    // A null source leaves the target as it was, so the contrast copied earlier is still 77.
    to.Set(nullptr);
    EXPECT_EQ(to.m_nBlackWhiteContrast, 77);
    // The "&p" copied above gives Clear something to remove; the format string itself must go too.
    to.GetPageFooter()->Clear();
    EXPECT_TRUE(to.GetPageFooter()->IsEmpty());
    EXPECT_TRUE(to.GetPageFooter()->m_strFormatString.IsEmpty());
}
