// The text model of the code editor: bytes (UTF-8 as given, never
// rewritten unless edited), a selection, an undo history with a save
// point, per-line marker masks, Lua styling and fold levels, style and
// margin settings, keyword sets and properties, and searching. The editor
// window (CodeEditWindow.h) drives it through the numbered messages of
// EditorMessages.h; it knows nothing of windows itself.
//
// Positions are byte offsets in [0, length()]; every position a caller
// gives is clamped into that range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace win {
namespace editor {

using Position = std::ptrdiff_t;

// A change of the text, as undo records it and the modified notification
// tells it.
struct TextChange {
    bool insert = true;
    Position position = 0;
    std::string text;
    int linesAdded = 0;  // negative for lines removed
};

struct StyleDefinition {
    std::uint32_t fore = 0;  // 0x00BBGGRR
    std::uint32_t back = 0x00FFFFFF;
    bool bold = false;
    int size = 9;
    std::string font = "Verdana";
};

struct MarginDefinition {
    int type = 0;  // 0 symbols, 1 line numbers
    int width = 0;
    std::uint32_t mask = 0;
    bool sensitive = false;
};

struct MarkerDefinition {
    int symbol = 0;
    std::uint32_t fore = 0;
    std::uint32_t back = 0x00FFFFFF;
};

// Fold level bits: the level itself counts from this base.
constexpr int kFoldBase = 0x400;
constexpr int kFoldHeader = 0x2000;
constexpr int kFoldNumberMask = 0x0FFF;

// Lua styles the lexer gives.
enum LuaStyle : unsigned char {
    kLuaDefault = 0,
    kLuaComment = 1,
    kLuaCommentLine = 2,
    kLuaCommentDoc = 3,
    kLuaNumber = 4,
    kLuaWord = 5,
    kLuaString = 6,
    kLuaCharacter = 7,
    kLuaLiteralString = 8,
    kLuaPreprocessor = 9,
    kLuaOperator = 10,
    kLuaIdentifier = 11,
    kLuaStringEol = 12,
};

// Search flags.
constexpr int kFindWholeWord = 2;
constexpr int kFindMatchCase = 4;
constexpr int kFindRegExp = 1 << 21;

class CodeDocument {
public:
    CodeDocument();

    // Text.
    const std::string& text() const { return text_; }
    Position length() const { return static_cast<Position>(text_.size()); }
    // Replaces the whole text (an undoable change when collecting).
    void setText(const std::string& text);
    // Inserts or deletes; false (and nothing changed) while read-only.
    bool insertText(Position at, const std::string& text);
    bool deleteRange(Position from, Position to);
    // Replaces the selection with the text; the caret goes after it.
    bool replaceSelection(const std::string& text);
    std::string range(Position from, Position to) const;

    // Lines.
    int lineCount() const { return static_cast<int>(lineStarts.size()); }
    int lineFromPosition(Position position) const;
    Position lineStart(int line) const;
    // The end of the line's text, before its line break.
    Position lineEnd(int line) const;
    int column(Position position) const;

    // Selection: anchor and caret; start and end are their order.
    Position anchor() const { return anchor_; }
    Position caret() const { return caret_; }
    Position selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    Position selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    // A negative anchor or caret means the end of the text.
    void setSelection(Position anchor, Position caret);
    std::string selectedText() const { return range(selectionStart(), selectionEnd()); }

    // Undo. Consecutive typing at one place is one step.
    bool canUndo() const { return undoAt > 0; }
    bool canRedo() const { return undoAt < static_cast<int>(history.size()); }
    bool undo();
    bool redo();
    void emptyUndo();
    void setUndoCollection(bool collect);
    bool undoCollection() const { return collectUndo; }
    // Ends the current typing step, so the next insertion starts a new one.
    void endTyping() { typing = false; }
    void beginTyping() { typing = true; }
    // Changes recorded from groupStart() until mergeFrom(that start) undo
    // as one step (a typed character replacing a selection, say).
    std::size_t groupStart() const { return static_cast<std::size_t>(undoAt); }
    void mergeFrom(std::size_t first) { mergeSteps(first); }

    // Save point: the text is modified while the history is not where the
    // save point was set.
    void setSavePoint();
    bool modified() const { return savePoint != undoAt || savePointLost; }

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Markers: bit n of a line's mask is marker n.
    std::uint32_t markers(int line) const;
    bool addMarker(int line, int marker);
    void deleteMarker(int line, int marker);  // -1: every marker
    void deleteAllMarkers(int marker);
    // The first line from `from` on (or back) with a marker of the mask; -1.
    int nextMarker(int from, std::uint32_t mask) const;
    int previousMarker(int from, std::uint32_t mask) const;

    // Styling and folding (the Lua lexer when the lexer is 15).
    int lexer() const { return lexer_; }
    void setLexer(int lexer);
    void setKeywords(int set, const std::string& words);
    const std::string& keywordSet(int set) const;
    void setProperty(const std::string& key, const std::string& value);
    std::string property(const std::string& key) const;
    unsigned char styleAt(Position position);
    int foldLevel(int line);
    bool foldExpanded(int line);
    void toggleFold(int line);
    // A line inside a contracted fold.
    bool lineHidden(int line);

    StyleDefinition& style(int number);
    void clearAllStyles();  // every style becomes the default style (32)
    MarginDefinition& margin(int number);
    MarkerDefinition& marker(int number);

    // Search in [min, max), backwards when min > max. The match's range,
    // or -1 for the start.
    Position find(const std::string& what, int flags, Position min, Position max, Position* matchEnd) const;

    // The changes since the caller last took them (for notifications).
    std::vector<TextChange> takeChanges();

private:
    struct UndoStep {
        std::vector<TextChange> changes;
    };
    Position clamp(Position position) const;
    void rawInsert(Position at, const std::string& text);
    void rawDelete(Position from, Position to);
    void record(const TextChange& change);
    void mergeSteps(std::size_t first);
    void cutRedo();
    static std::vector<Position> lineStartsOf(const std::string& text);
    void reline(Position at, Position removed, Position inserted);
    void restyle();
    bool isWordChar(char c) const;

    std::string text_;
    struct LineData {
        std::uint32_t markers = 0;
        bool contracted = false;
    };
    std::vector<Position> lineStarts{0};
    std::vector<LineData> lines{LineData{}};
    Position anchor_ = 0;
    Position caret_ = 0;
    std::vector<UndoStep> history;
    int undoAt = 0;
    int savePoint = 0;
    bool savePointLost = false;
    bool collectUndo = true;
    bool typing = false;
    bool replaying = false;
    bool readOnly_ = false;

    int lexer_ = 0;
    std::string keywords[9];
    std::map<std::string, std::string> properties;
    bool stylesValid = false;
    std::vector<unsigned char> styles;
    std::vector<int> levels;

    std::vector<StyleDefinition> styleTable;
    MarginDefinition margins[5];
    MarkerDefinition markerTable[32];
    std::vector<TextChange> pending;
};

}  // namespace editor
}  // namespace win
