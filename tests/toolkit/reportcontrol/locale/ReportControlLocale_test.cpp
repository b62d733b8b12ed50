/*
 * Checks locale-aware date formatting and the splitting and joining of delimited text. The
 * formatting tests share one fixed date and compare whole strings, so a change in padding, case or
 * order shows up as a failure. Named locales depend on the machine, so they are probed before use,
 * while rows in the "C" locale need no setup. Splitting is tested together with its inverse.
 */
#include "toolkit/reportcontrol/locale/ReportControlLocale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;

namespace {

// 5 March 2009, 14:07:09, a Thursday.
win::COleDateTime sample() { return win::COleDateTime(2009, 3, 5, 14, 7, 9); }

// Tests in a named locale skip when the system lacks it; tools/install-deps
// generates en_US.UTF-8 and de_DE.UTF-8.
TEST(ReportControlLocale, FormatsPerLocale) {
    const struct {
        const char* locale;
        const char* format;
        const char* expected;
    } cases[] = {
        {"en_US.UTF-8", "%a %b/%d/%Y %I:%M %p", "Thu Mar/05/2009 02:07 PM"},
        {"en_US.UTF-8", "%A %B %#d", "Thursday March 5"},
        {"en_US.UTF-8", "%#d", "5"},
        {"en_US.UTF-8", "%d", "05"},
        {"en_US.UTF-8", "%%d", "%d"},
        {"en_US.UTF-8", "100%% at %H:%M:%S", "100% at 14:07:09"},
        {"en_US.UTF-8", "%#I %#M %#S %#m %y %#y", "2 7 9 3 09 9"},
        {"en_US.UTF-8", "%j %#j %w", "064 64 4"},
        {"en_US.UTF-8", "%c", "03/05/2009 02:07:09 PM"},
        {"en_US.UTF-8", "%q %", "%q %"},
        {"de_DE.UTF-8", "%a %d. %B %Y %H:%M", "Do 05. März 2009 14:07"},
        {"C", "%a %b %d", "Thu Mar 05"},
    };
    for (const auto& c : cases) {
        // A missing locale drops only its own rows; the rest of the table still runs.
        if (!CSTKReportControlLocale::HasLocale(c.locale)) {
            std::cout << "skipped " << c.locale << ": run tools/install-deps\n";
            continue;
        }
        EXPECT_EQ(CSTKReportControlLocale::FormatDateTime(sample(), c.format, c.locale).str(), c.expected)
            << c.locale << " " << c.format;
    }
    // This comes after the loop because GTEST_SKIP returns from the test at once; placed earlier,
    // it would also cut off the German and "C" rows.
    if (!CSTKReportControlLocale::HasLocale("en_US.UTF-8"))
        GTEST_SKIP() << "en_US.UTF-8 is missing: run tools/install-deps";
}

TEST(ReportControlLocale, DatesWithoutAMomentGiveNothing) {
    win::COleDateTime invalid = sample();
    invalid.SetStatus(win::COleDateTime::invalid);
    win::COleDateTime null = sample();
    null.SetStatus(win::COleDateTime::null);
    // The third date is out of range, not flagged by hand: 3,000,000 days after 30 December 1899
    // lies past the end of year 9999, which is day 2,958,465.
    for (const win::COleDateTime& date : {invalid, null, win::COleDateTime(3e6)})
        EXPECT_EQ(CSTKReportControlLocale::FormatDateTime(date, "%Y", "C").str(), "");
}

TEST(ReportControlLocale, SplitString) {
    const struct {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a\tb\t", "\t", {"a", "b", ""}},
        {"", "\t", {""}},
        {"a--b", "--", {"a", "b"}},
        {"\t", "\t", {"", ""}},
    };
    for (const auto& c : cases) {
        std::vector<win::CString> pieces;
        CSTKReportControlLocale::SplitString(c.text, c.separator, pieces);
        std::vector<std::string> got;
        for (const win::CString& p : pieces)
            got.push_back(p.str());
        EXPECT_EQ(got, c.pieces) << c.text;
        // Joining must restore the input exactly, which works only if empty pieces are kept:
        // "a\tb\t" gives "a", "b" and "", and that last piece brings back the trailing tab.
        EXPECT_EQ(CSTKReportControlLocale::JoinStrings(pieces, c.separator).str(), c.text);
    }
}

}  // namespace
