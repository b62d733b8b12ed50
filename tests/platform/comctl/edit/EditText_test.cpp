// Word breaks of the edit's text: Ctrl+Left and Ctrl+Right stops and the
// word a double click selects.
#include "platform/comctl/edit/EditText.h"

#include <gtest/gtest.h>

using namespace win;

TEST(EditText, WordStopsSkipSpacesAndStopAtLineBreaks) {
    const std::u32string text = U"one  two\r\nthree";
    struct Case {
        std::size_t from;
        std::size_t left;
        std::size_t right;
    };
    const Case cases[] = {
        {0, 0, 5}, {3, 0, 5}, {5, 0, 8}, {6, 5, 8}, {8, 5, 8}, {10, 5, 15}, {15, 10, 15},
    };
    // The second word starts at 5 after two spaces, and the line break takes up 8 and 9. Going
    // right from 3 skips both spaces to 5, going right from 5 stops at 8 before the break, and
    // going left from 10 crosses it to 5.
    for (const Case& c : cases) {
        EXPECT_EQ(wordLeft(text, c.from), c.left) << "from " << c.from;
        EXPECT_EQ(wordRight(text, c.from), c.right) << "from " << c.from;
    }
}

TEST(EditText, ADoubleClickSelectsTheRunItFalls) {
    const std::u32string text = U"caf\u00e9 au  lait";
    struct Case {
        std::size_t at;
        std::size_t start;
        std::size_t end;
    };
    // A run is either a word or the spaces between words: 8 lies in the double space 7 to 9.
    // Position 13 is the text's end and picks the last word.
    for (const Case& c : {Case{1, 0, 4}, Case{3, 0, 4}, Case{4, 4, 5}, Case{8, 7, 9}, Case{13, 9, 13}}) {
        // The starting value 99 lies outside the text, so a result left unset would show.
        std::size_t a = 99, b = 99;
        wordAt(text, c.at, &a, &b);
        EXPECT_EQ(a, c.start) << "at " << c.at;
        EXPECT_EQ(b, c.end) << "at " << c.at;
    }
}

TEST(EditText, Utf8RoundTripsAndBadInputIsReplaced) {
    const std::string good = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u32string chars = decodeText(good.c_str());
    EXPECT_EQ(chars, std::u32string(U"a\u00e9\u20ac\U0001F600"));
    EXPECT_EQ(encodeText(chars), good);
    EXPECT_EQ(decodeText("\xED\xA0\x80"), std::u32string(U"\uFFFD")) << "a surrogate is not a character";
    // The length stops decoding before the string's NUL.
    EXPECT_EQ(decodeText("ab", 1), std::u32string(U"a"));
}
