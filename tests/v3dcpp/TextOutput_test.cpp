/*
 * Checks, character for character, the text that V3D::TextOutput builds from symbols, strings,
 * numbers and printf text. The tests before the last one are tables: a row holds settings, a
 * callback that writes to the output, and the exact text expected, and written() runs the row and
 * returns the committed string. Each row gets a new TextOutput, so indentation, column and quote
 * state cannot leak into the next row. The row's name goes into the failure message.
 */
#include "V3D/TextOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Settings = V3D::TextOutput::Settings;

// Settings that leave everything but the three wrapping fields at its default, so line ends stay
// CR LF in the expected texts.
Settings wrapping(int mode, int columns, bool insideQuotes = false) {
    Settings s;
    s.wrapMode = mode;
    s.columnCount = columns;
    s.wrapInsideQuotes = insideQuotes;
    return s;
}

// The callback may make a whole sequence of calls, so a row can change the indentation between two
// writes.
struct Case {
    const char* name;
    Settings settings;
    std::function<void(V3D::TextOutput&)> write;
    std::string expected;
};

std::string written(const Case& c) {
    V3D::TextOutput out(c.settings);
    c.write(out);
    std::string text;
    out.commitString(text);
    return text;
}

}  // namespace

TEST(TextOutput, WritesSymbolsStringsAndNumbers) {
    // A symbol is followed by one blank, which also stays before a line end, while an empty symbol
    // adds neither text nor blank. The escape row passes its length of 13 because the text holds a
    // zero byte, where a C string would end. Its inner quote is expected without a backslash, and
    // no blank follows the closing quote.
    const Case cases[] = {
        {"symbols skip empty texts", Settings(), [](V3D::TextOutput& t) { t.writeSymbols("OS", "{", "", "", "", ""); },
         "OS { "},
        {"six symbols", Settings(), [](V3D::TextOutput& t) { t.writeSymbols("a", "b", "c", "d", "e", "f"); },
         "a b c d e f "},
        {"number", Settings(), [](V3D::TextOutput& t) { t.writeNumber(-60900); }, "-60900 "},
        {"string escapes", Settings(),
         [](V3D::TextOutput& t) { t.writeString(std::string("a\tb\nc\"d\\e\rf\0g", 13)); },
         "\"a\\tb\\nc\"d\\\\e\\rf\\0g\""},
        {"newline style 0", Settings(),
         [](V3D::TextOutput& t) {
             t.writeSymbols("x");
             t.writeNewline();
         },
         "x \r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c), c.expected) << c.name;
}

TEST(TextOutput, ConvertsLineEnds) {
    // Style 1 ends lines with LF alone; the default style 0 uses CR LF.
    Settings unix;
    unix.newlineStyle = 1;
    Settings unconverted;
    unconverted.convertNewlines = false;
    const Case cases[] = {
        {"CR LF to LF", unix, [](V3D::TextOutput& t) { t.printf("a\r\nb"); }, "a\nb"},
        {"LF to CR LF", Settings(), [](V3D::TextOutput& t) { t.printf("a\nb"); }, "a\r\nb"},
        {"CR LF stays one pair", Settings(), [](V3D::TextOutput& t) { t.printf("a\r\nb"); }, "a\r\nb"},
        {"lone CR stays", Settings(), [](V3D::TextOutput& t) { t.printf("a\rb"); }, "a\rb"},
        {"conversion off", unconverted, [](V3D::TextOutput& t) { t.printf("a\nb\r\n"); }, "a\nb\r\n"},
        {"newline style 1", unix, [](V3D::TextOutput& t) { t.writeNewline(); }, "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c), c.expected) << c.name;
}

TEST(TextOutput, IndentsNewLines) {
    // A level is four blanks, so three levels would take 12. With 10 columns the indentation is
    // cut to 9, which leaves a column for text, and this holds in wrap mode 0 too.
    Settings narrow = wrapping(0, 10);
    const Case cases[] = {
        {"one level", Settings(),
         [](V3D::TextOutput& t) {
             t.writeSymbols("a");
             // The current line already has text, so the new level first shows after the next
             // newline.
             t.pushIndent();
             t.writeNewline();
             t.writeSymbols("b");
             t.popIndent();
             t.writeNewline();
             t.writeSymbols("c");
         },
         "a \r\n    b \r\nc "},
        {"indent never reaches the column count", narrow,
         [](V3D::TextOutput& t) {
             t.pushIndent();
             t.pushIndent();
             t.pushIndent();
             t.writeSymbols("x");
         },
         "         x "},
        {"no indent below level 0", Settings(),
         [](V3D::TextOutput& t) {
             t.popIndent();
             t.writeSymbols("x");
         },
         "x "},
        {"indentation within printed text", Settings(),
         [](V3D::TextOutput& t) {
             t.pushIndent();
             // The indentation comes before the first character and again after the line end
             // inside the printed text.
             t.printf("a\nb");
         },
         "    a\r\n    b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c), c.expected) << c.name;
}

TEST(TextOutput, WrapsAtTheColumnLimit) {
    // With 10 columns "abcd efghi" just fits, while "abcd efghij" has 11 characters and breaks at
    // its blank, which the line end replaces. Mode 1 lets a word longer than the line run over;
    // mode 2 splits it, so 12 letters become 10 and 2.
    const Case cases[] = {
        {"word moves to the next line", wrapping(1, 10), [](V3D::TextOutput& t) { t.printf("abcd efghij"); },
         "abcd\r\nefghij"},
        {"long word stays in mode 1", wrapping(1, 10), [](V3D::TextOutput& t) { t.printf("abcdefghijkl"); },
         "abcdefghijkl"},
        {"long word split after ten in mode 2", wrapping(2, 10), [](V3D::TextOutput& t) { t.printf("abcdefghijkl"); },
         "abcdefghij\r\nkl"},
        {"no wrapping in mode 0", wrapping(0, 10), [](V3D::TextOutput& t) { t.printf("abcd efghij"); }, "abcd efghij"},
        {"a line may reach the column count", wrapping(1, 10), [](V3D::TextOutput& t) { t.printf("abcd efghi"); },
         "abcd efghi"},
        {"blanks at the break are dropped", wrapping(1, 10), [](V3D::TextOutput& t) { t.printf("abcd   efghij"); },
         "abcd\r\nefghij"},
        {"blank at the limit breaks and following blanks go", wrapping(1, 10),
         [](V3D::TextOutput& t) { t.printf("abcdefghij   klm"); }, "abcdefghij\r\nklm"},
        {"several breaks", wrapping(1, 10), [](V3D::TextOutput& t) { t.printf("aaa bbb ccc ddd eee fff"); },
         "aaa bbb\r\nccc ddd\r\neee fff"},
        {"wrapping across writes drops the blank at the break", wrapping(1, 10),
         [](V3D::TextOutput& t) { t.writeSymbols("alpha", "beta", "gamma"); }, "alpha beta\r\ngamma "},
        {"indented lines break by the reduced limit", wrapping(1, 20),
         [](V3D::TextOutput& t) {
             // Three words with their indentation would take 18 columns. That is within 20 but
             // beyond 16, the column count less the indentation, so the line breaks after two
             // words.
             t.pushIndent();
             t.printf("aaaa bbbb cccc dddd eeee");
         },
         "    aaaa bbbb\r\n    cccc dddd\r\n    eeee"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c), c.expected) << c.name;
}

TEST(TextOutput, QuotedBlanksBreakOnlyWhenAllowed) {
    const Case cases[] = {
        {"quoted text stays whole", wrapping(1, 10), [](V3D::TextOutput& t) { t.printf("\"abcd efghij\""); },
         "\"abcd efghij\""},
        {"unless breaks inside quotes are allowed", wrapping(1, 10, true),
         [](V3D::TextOutput& t) { t.printf("\"abcd efghij\""); }, "\"abcd\r\nefghij\""},
        {"the quoted text moves as a whole", wrapping(1, 12),
         [](V3D::TextOutput& t) {
             // "Name = " takes 7 columns and the quoted text needs 7 more, which exceeds 12. The
             // break falls on the blank before the opening quote, not on the one inside.
             t.writeSymbols("Name", "=");
             t.writeString("ab cd");
         },
         "Name =\r\n\"ab cd\""},
        {"a blank after the closing quote breaks", wrapping(1, 10),
         [](V3D::TextOutput& t) { t.printf("\"a b\" cdefgh"); }, "\"a b\"\r\ncdefgh"},
        // Each quote moved to a new line is counted once, so the blank after
        // the closed quote is a break again.
        {"mode 2 keeps track of a moved quote", wrapping(2, 4),
         [](V3D::TextOutput& t) { t.printf("abcd\"e f\" gh ij"); }, "abcd\r\n\"e f\r\n\" gh\r\nij"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c), c.expected) << c.name;
}

TEST(TextOutput, CommitKeepsTheText) {
    V3D::TextOutput out{Settings()};
    out.writeSymbols("a");
    std::string first, second;
    out.commitString(first);
    // The first commit left the text in place, so this symbol is added after "a " and the second
    // commit returns both.
    out.writeSymbols("b");
    out.commitString(second);
    EXPECT_EQ(first, "a ");
    EXPECT_EQ(second, "a b ");

    V3D::TextOutput empty{Settings()};
    // Starts with old content to show that committing an empty output replaces the string instead
    // of leaving it alone.
    std::string nothing = "old";
    empty.commitString(nothing);
    EXPECT_EQ(nothing, "");
}
