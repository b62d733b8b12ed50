/*
 * Checks the editor's text model on its own, with no window. A test builds a CodeDocument, fills
 * it with setText, edits it by position and reads back the text, markers, styles, fold levels or
 * undo state. Lines and positions count from 0, and -1 is the answer when a search finds nothing.
 * The steps inside a test build on one another, so a changed edit shifts the positions expected
 * after it.
 */
#include "platform/editor/CodeDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win {
namespace editor {
namespace {

// Switches on Lua colouring and folding before the text goes in. The tests that read styles or
// fold levels start from here; the rest use a plain document.
CodeDocument luaDocument(const std::string& text) {
    CodeDocument doc;
    doc.setLexer(15);
    doc.setKeywords(0, "and break do else elseif end false for function if in local nil not or repeat return then true "
                       "until while");
    doc.setProperty("fold", "1");
    doc.setText(text);
    return doc;
}

TEST(CodeDocument, TypingIsOneUndoStepAndTheSavePointFollowsTheHistory) {
    CodeDocument doc;
    doc.setText("print(1)");
    doc.setSavePoint();
    EXPECT_FALSE(doc.modified());
    // The pair -1, -1 puts the caret at the end of the text, so the typed characters land after
    // "print(1)".
    doc.setSelection(-1, -1);
    doc.beginTyping();
    for (const char* c : {" ", "-", "-", " ", "x"})
        doc.replaceSelection(c);
    EXPECT_EQ(doc.text(), "print(1) -- x");
    EXPECT_TRUE(doc.modified());
    // One undo takes back all five replacements, because beginTyping() came before them.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), "print(1)");
    EXPECT_FALSE(doc.modified());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.text(), "print(1) -- x");
    EXPECT_TRUE(doc.modified());
    // An edit after an undo past the save point can never reach it again.
    doc.setSavePoint();
    doc.undo();
    doc.insertText(0, "y");
    EXPECT_TRUE(doc.modified());
    EXPECT_FALSE(doc.canRedo());
}

TEST(CodeDocument, ReadOnlyRefusesEveryEdit) {
    CodeDocument doc;
    doc.setText("abc");
    doc.setReadOnly(true);
    EXPECT_FALSE(doc.insertText(0, "x"));
    EXPECT_FALSE(doc.deleteRange(0, 1));
    EXPECT_FALSE(doc.replaceSelection("x"));
    // Nothing is returned here to check, so the refusal shows in the text compared at the end.
    doc.setText("other");
    EXPECT_FALSE(doc.undo());
    EXPECT_EQ(doc.text(), "abc");
}

TEST(CodeDocument, MarkersStayOnTheirLinesAcrossEdits) {
    CodeDocument doc;
    doc.setText("a\nb\nc\n");
    // The arguments are the line and the marker's number, while markers() answers with a bit mask:
    // marker 0 reads as 1, marker 3 as 8. The searches take such a mask too.
    doc.addMarker(1, 0);
    doc.addMarker(2, 3);
    doc.insertText(0, "new\n");  // lines move down by one
    EXPECT_EQ(doc.markers(2), 1u);
    EXPECT_EQ(doc.nextMarker(0, 1), 2);
    EXPECT_EQ(doc.previousMarker(1, 1), -1);
    // Joining line 2 ("b") into line 1 keeps its marker there.
    doc.deleteRange(doc.lineEnd(1), doc.lineStart(2));
    // Just the break at position 5 went, which leaves "new\nab\nc\n". The line "c" moved up from 3
    // to 2 and took marker 3 with it.
    EXPECT_EQ(doc.markers(1), 1u);
    EXPECT_EQ(doc.markers(2), 1u << 3);
    doc.deleteMarker(1, 0);
    EXPECT_EQ(doc.nextMarker(0, 1), -1);
}

// "\n", "\r\n" and a lone "\r" each end a line, as the source view and
// Lua's reader count them; a comment ends at either break byte.
TEST(CodeDocument, EveryKindOfLineBreakEndsALine) {
    struct Case {
        const char* text;
        std::vector<Position> starts;
        std::vector<Position> ends;
    };
    // A line's end is the position before its break, or the text's length when no break follows.
    // In "a\rb\r\nc\nd" the pair at 3 and 4 counts once, so "b" ends at 3 and "c" starts at 5.
    const Case cases[] = {
        {"a\rb\r\nc\nd", {0, 2, 5, 7}, {1, 3, 6, 8}},
        {"\r\r\n\n", {0, 1, 3, 4}, {0, 1, 3, 4}},
        {"x\r", {0, 2}, {1, 2}},
        {"plain", {0}, {5}},
    };
    for (const Case& c : cases) {
        CodeDocument doc;
        doc.setText(c.text);
        ASSERT_EQ(doc.lineCount(), static_cast<int>(c.starts.size())) << c.text;
        for (int l = 0; l < doc.lineCount(); ++l) {
            EXPECT_EQ(doc.lineStart(l), c.starts[static_cast<std::size_t>(l)]) << c.text << " line " << l;
            EXPECT_EQ(doc.lineEnd(l), c.ends[static_cast<std::size_t>(l)]) << c.text << " line " << l;
            EXPECT_EQ(doc.lineFromPosition(c.starts[static_cast<std::size_t>(l)]), l) << c.text;
        }
    }
    CodeDocument lua = luaDocument("-- note\rx = 1");
    EXPECT_EQ(lua.styleAt(lua.length() - 1), kLuaNumber) << "the comment ran past the lone carriage return";
}

// A "\n" typed after a lone "\r" joins it into one break: the line count
// stays, the next line keeps its marker; taking it out again splits them.
TEST(CodeDocument, MarkersFollowLinesWhenCarriageReturnsJoinOrSplit) {
    CodeDocument doc;
    doc.setText("a\rb\nc");
    doc.addMarker(1, 2);
    doc.addMarker(2, 4);
    // Drops the change recorded for setText, so the next call gives the insertion alone.
    doc.takeChanges();
    ASSERT_TRUE(doc.insertText(2, "\n"));
    EXPECT_EQ(doc.lineCount(), 3);
    EXPECT_EQ(doc.markers(1), 1u << 2);
    EXPECT_EQ(doc.markers(2), 1u << 4);
    std::vector<TextChange> changes = doc.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].linesAdded, 0);
    ASSERT_TRUE(doc.insertText(2, "z"));  // "a\rz\nb...": the pair splits again
    EXPECT_EQ(doc.lineCount(), 4);
    EXPECT_EQ(doc.takeChanges()[0].linesAdded, 1);
    // Positions 2 and 3 hold "z\n"; without them the lone "\r" is followed by "b" again.
    ASSERT_TRUE(doc.deleteRange(2, 4));  // "a\rb\nc" once more
    EXPECT_EQ(doc.lineCount(), 3);
    EXPECT_EQ(doc.markers(0), 0u);
    EXPECT_EQ(doc.markers(2), 1u << 4);
}

TEST(CodeDocument, LuaStylesAndFoldLevels) {
    CodeDocument doc = luaDocument("local function f()\n  print(\"hi\") -- note\nend\nx = 12\n");
    struct Case {
        const char* at;
        int style;
    };
    for (const Case c : {Case{"local", 5}, Case{"function", 5}, Case{"print", 11}, Case{"\"hi\"", 6},
                         Case{"-- note", 2}, Case{"12", 4}, Case{"(", 10}, Case{"end", 5}}) {
        const auto at = static_cast<Position>(doc.text().find(c.at));
        EXPECT_EQ(doc.styleAt(at), c.style) << c.at;
    }
    // The header flag marks the line that opens the fold. The line with "end" still counts as
    // inside, and the level falls back on the line after it.
    EXPECT_EQ(doc.foldLevel(0), kFoldBase | kFoldHeader);
    EXPECT_EQ(doc.foldLevel(1), kFoldBase + 1);
    EXPECT_EQ(doc.foldLevel(2), kFoldBase + 1);
    EXPECT_EQ(doc.foldLevel(3), kFoldBase);
    doc.toggleFold(0);
    EXPECT_FALSE(doc.foldExpanded(0));
    EXPECT_TRUE(doc.lineHidden(1));
    EXPECT_FALSE(doc.lineHidden(3));
    // Turning the property off takes effect on the text already there, with no new setText.
    doc.setProperty("fold", "0");
    EXPECT_EQ(doc.foldLevel(0), kFoldBase);
}

TEST(CodeDocument, SearchDirectionsAndFlags) {
    CodeDocument doc;
    doc.setText("Hi hi high hi.");
    struct Case {
        const char* what;
        int flags;
        Position min, max;
        Position found;
    };
    const Position n = doc.length();
    // A start greater than the end searches backwards. From 11 the "hi" at 11 would end at 13,
    // past the start, so the one at 6 is found. Whole words skip 6 because "high" goes on after
    // it.
    const Case cases[] = {
        {"hi", 0, 0, n, 0},  // case ignored
        {"hi", kFindMatchCase, 0, n, 3},
        {"hi", kFindMatchCase, 4, n, 6},
        {"hi", kFindWholeWord | kFindMatchCase, 4, n, 11},
        {"hi", 0, n, 0, 11},  // backwards: the last one
        {"hi", 0, 11, 0, 6},  // a match must end by the start
        {"h.g", kFindRegExp, 0, n, 6},
        {"H", kFindRegExp | kFindMatchCase, 1, n, -1},
        {"(", kFindRegExp, 0, n, -1},  // a bad pattern finds nothing
        {"zz", 0, 0, n, -1},
        {"", 0, 0, n, -1},
    };
    for (const Case& c : cases) {
        Position end = -1;
        EXPECT_EQ(doc.find(c.what, c.flags, c.min, c.max, &end), c.found) << c.what << " " << c.min;
    }
}

TEST(CodeDocument, BytesThatAreNotUtf8AreKept) {
    CodeDocument doc;
    // The bytes FF and FE occur nowhere in valid UTF-8, so a document that decoded and encoded its
    // text again would change them.
    const std::string bad = "a\xff\xfe b";
    doc.setText(bad);
    EXPECT_EQ(doc.text(), bad);
    EXPECT_FALSE(doc.canRedo());
}

}  // namespace
}  // namespace editor
}  // namespace win
