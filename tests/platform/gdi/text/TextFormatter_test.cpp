/*
 * Checks text layout against a made-up font whose advances are small round numbers, so that
 * breaks, ellipses and tab stops can be worked out by hand. Tables feed text, width and format
 * flags to a TextFormatter and compare the resulting lines. Positions and underline indexes are
 * checked separately, line by line.
 */
#include "platform/gdi/text/TextFormatter.h"

#include "platform/gdi/text/FontEngine.h"
#include "platform/gdi/text/Text.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

// Every character 5 pixels wide, spaces 3, "i" 2.
int advance(char32_t c) { return c == ' ' ? 3 : c == 'i' ? 2 : 5; }

// Joins lines with a bar, so an empty line in the middle shows as "||". A leading empty line
// leaves no trace, and no lines at all looks the same as one empty line.
std::string joined(const std::vector<TextLine>& lines) {
    std::string s;
    for (const TextLine& l : lines) {
        if (!s.empty())
            s += '|';
        s += encodeUtf8(l.text);
    }
    return s;
}

}  // namespace

TEST(TextFormatter, PrefixesTable) {
    // A doubled ampersand yields a literal one and a single one marks the next character; with
    // several marks the last wins, so "&a&b" gives 1.
    struct Case {
        const char* in;
        const char* out;
        int underline;
    } cases[] = {
        {"&File", "File", 0}, {"Save &As", "Save As", 5}, {"A && B", "A & B", -1},
        {"x&", "x", -1},      {"&&&x", "&x", 1},          {"&a&b", "ab", 1},
    };
    for (const Case& k : cases) {
        // 9 is no expected result, so an output left unset would be noticed.
        int u = 9;
        EXPECT_EQ(encodeUtf8(TextFormatter::stripPrefixes(decodeUtf8(k.in), u)), k.out) << k.in;
        EXPECT_EQ(u, k.underline) << k.in;
    }
}

TEST(TextFormatter, WordBreaksTable) {
    const TextFormatter f(advance, 5);
    struct Case {
        const char* text;
        int width;
        UINT format;
        const char* lines;
    } cases[] = {
        {"aaa bbb ccc", 40, DT_WORDBREAK, "aaa bbb|ccc"},  // 15 + 3 + 15 = 33 fits, + 3 + 15 does not
        {"aaa bbb ccc", 20, DT_WORDBREAK, "aaa|bbb|ccc"},
        {"aaa   bbb", 20, DT_WORDBREAK, "aaa|bbb"},        // the spaces at a break go
        {"aaaaaa", 12, DT_WORDBREAK, "aaaaaa"},            // a long word is not broken
        {"aa aaaaaa b", 12, DT_WORDBREAK, "aa|aaaaaa|b"},  // it takes a line of its own
        {"a", 1, DT_WORDBREAK, "a"},
        {"aa\r\nbb\ncc\rdd", 100, 0, "aa|bb|cc|dd"},
        {"aa\nbb", 100, DT_SINGLELINE, "aa\nbb"},
        {"ab\n\ncd", 100, DT_WORDBREAK, "ab||cd"},
        {"", 100, DT_WORDBREAK, ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(joined(f.format(decodeUtf8(k.text), k.format, k.width)), k.lines) << k.text << " at " << k.width;
}

TEST(TextFormatter, EllipsisTable) {
    const TextFormatter f(advance, 5);
    struct Case {
        const char* text;
        int width;
        UINT format;
        const char* line;
    } cases[] = {
        {"abcdefgh", 40, DT_END_ELLIPSIS, "abcdefgh"},    // fits: untouched
        {"abcdefghij", 40, DT_END_ELLIPSIS, "abcde..."},  // 25 + 15 = 40
        {"abc defgh", 40, DT_WORD_ELLIPSIS, "abc..."},
        {"C:\\Dir\\Sub\\file", 60, DT_PATH_ELLIPSIS, "C:\\Di...\\file"},
        {"abcdef", 10, DT_END_ELLIPSIS, "..."},
    };
    // The dots take 15. In the path row "C:\Di" is 22 and "\file" is 22, so 59 of 60 is used and
    // one more letter would not fit. In the last row the dots stay although they exceed the width.
    for (const Case& k : cases) {
        const std::vector<TextLine> lines = f.format(decodeUtf8(k.text), k.format | DT_SINGLELINE, k.width);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(encodeUtf8(lines[0].text), k.line) << k.text;
    }
}

TEST(TextFormatter, TabsExpandToMultiplesOfEightAverageWidths) {
    const TextFormatter f(advance, 5);
    const std::vector<TextLine> lines = f.format(U"ab\tc", DT_EXPANDTABS | DT_SINGLELINE, 1000);
    ASSERT_EQ(lines.size(), 1u);
    // Index 3 is the "c": "ab" ends at 10, and the tab moves on to 8 * 5 = 40.
    EXPECT_EQ(lines[0].x[3], 40);
    EXPECT_EQ(lines[0].width, 45);
    const std::vector<TextLine> plain = f.format(U"ab\tc", DT_SINGLELINE, 1000);
    EXPECT_EQ(plain[0].width, 15) << "unexpanded tabs take no room";
}

TEST(TextFormatter, UnderlineFollowsItsCharacterIntoWrappedLines) {
    const TextFormatter f(advance, 5);
    const std::vector<TextLine> lines = f.format(U"aaa &bbb", DT_WORDBREAK, 20);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].underline, -1);
    // The index counts from the start of its own line: "b" is character 4 of the stripped text but
    // 0 here.
    EXPECT_EQ(lines[1].underline, 0);
    EXPECT_EQ(f.format(U"aaa &bbb", DT_WORDBREAK | DT_HIDEPREFIX, 20)[1].underline, -1);
}
