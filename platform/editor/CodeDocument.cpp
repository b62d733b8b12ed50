#include "platform/editor/CodeDocument.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

namespace win {
namespace editor {

namespace {

constexpr int kLuaLexer = 15;
constexpr int kDefaultStyle = 32;

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The level of a long bracket opening at `at` ("[[", "[=[", ...): the count
// of "=", or -1 when there is none.
int longBracket(const std::string& t, std::size_t at) {
    if (at >= t.size() || t[at] != '[')
        return -1;
    std::size_t i = at + 1;
    int level = 0;
    while (i < t.size() && t[i] == '=') {
        ++level;
        ++i;
    }
    return (i < t.size() && t[i] == '[') ? level : -1;
}

// The position after the long bracket's close of the level, or the end.
std::size_t longBracketEnd(const std::string& t, std::size_t from, int level) {
    const std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
    const std::size_t found = t.find(close, from);
    return found == std::string::npos ? t.size() : found + close.size();
}

bool wordIn(const std::string& list, const std::string& word) {
    if (word.empty())
        return false;
    std::size_t at = 0;
    while ((at = list.find(word, at)) != std::string::npos) {
        const bool startOk = at == 0 || list[at - 1] == ' ';
        const std::size_t end = at + word.size();
        if (startOk && (end == list.size() || list[end] == ' '))
            return true;
        at = end;
    }
    return false;
}

}  // namespace

CodeDocument::CodeDocument() : styleTable(256) {
    margins[0].type = 1;
    margins[1].width = 16;
    margins[1].mask = 0x01FFFFFF;  // every marker but the folding ones
}

Position CodeDocument::clamp(Position position) const {
    return std::max<Position>(0, std::min<Position>(position, length()));
}

// Lines break after "\n", after "\r\n" and after a "\r" alone, as Lua's
// reader counts them (and as the source view numbers them).
std::vector<Position> CodeDocument::lineStartsOf(const std::string& t) {
    std::vector<Position> starts{0};
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n' || (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n')))
            starts.push_back(static_cast<Position>(i + 1));
    return starts;
}

// After `removed` bytes at `at` were replaced by `inserted` ones: the new
// line starts, and each old line's markers on the line its start moved to
// (a line whose start went with the change joins the line that holds it).
// A change at a line's start leaves the line's markers on the first line.
void CodeDocument::reline(Position at, Position removed, Position inserted) {
    std::vector<Position> starts = lineStartsOf(text_);
    std::vector<LineData> moved(starts.size());
    std::vector<bool> claimed(starts.size(), false);
    const auto lineOf = [&](Position p) {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), p) - starts.begin()) - 1;
    };
    for (std::size_t l = 0; l < lineStarts.size(); ++l) {
        const Position s = lineStarts[l];
        Position p = s <= at ? s : s >= at + removed ? s - removed + inserted : at;
        // "\n" inserted after a lone "\r" makes one break of the two: the
        // line's own text then starts after the insertion.
        if (s == at && l > 0 && inserted > 0 && starts[lineOf(p)] != p)
            p += inserted;
        const std::size_t into = lineOf(p);
        moved[into].markers |= lines[l].markers;
        if (!claimed[into] && starts[into] == p) {
            moved[into].contracted = lines[l].contracted;
            claimed[into] = true;
        }
    }
    lineStarts.swap(starts);
    lines.swap(moved);
}

void CodeDocument::rawInsert(Position at, const std::string& text) {
    const int before = lineCount();
    text_.insert(static_cast<std::size_t>(at), text);
    reline(at, 0, static_cast<Position>(text.size()));
    stylesValid = false;
    pending.push_back(TextChange{true, at, text, lineCount() - before});
}

void CodeDocument::rawDelete(Position from, Position to) {
    const int before = lineCount();
    const std::string removed = text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    reline(from, to - from, 0);
    stylesValid = false;
    pending.push_back(TextChange{false, from, removed, lineCount() - before});
}

// Steps undone are dropped when a new change comes.
void CodeDocument::cutRedo() {
    if (!collectUndo || replaying || undoAt >= static_cast<int>(history.size()))
        return;
    if (savePoint > undoAt)
        savePointLost = true;
    history.resize(static_cast<std::size_t>(undoAt));
}

void CodeDocument::record(const TextChange& change) {
    if (!collectUndo || replaying)
        return;
    cutRedo();
    if (typing && !history.empty() && undoAt == static_cast<int>(history.size()) && savePoint != undoAt) {
        TextChange& last = history.back().changes.back();
        if (change.insert && last.insert &&
            last.position + static_cast<Position>(last.text.size()) == change.position &&
            change.text.find('\n') == std::string::npos) {
            last.text += change.text;
            return;
        }
    }
    history.push_back(UndoStep{{change}});
    undoAt = static_cast<int>(history.size());
}

void CodeDocument::setText(const std::string& text) {
    if (readOnly_)
        return;
    typing = false;
    cutRedo();
    const std::size_t stepsBefore = history.size();
    if (!text_.empty()) {
        record(TextChange{false, 0, text_});
        rawDelete(0, length());
    }
    if (!text.empty()) {
        record(TextChange{true, 0, text});
        rawInsert(0, text);
    }
    mergeSteps(stepsBefore);
    anchor_ = caret_ = 0;
}

bool CodeDocument::insertText(Position at, const std::string& text) {
    if (readOnly_)
        return false;
    if (text.empty())
        return true;
    at = clamp(at);
    record(TextChange{true, at, text});
    rawInsert(at, text);
    const auto shift = [&](Position& p) {
        if (p >= at)
            p += static_cast<Position>(text.size());
    };
    shift(anchor_);
    shift(caret_);
    return true;
}

bool CodeDocument::deleteRange(Position from, Position to) {
    if (readOnly_)
        return false;
    from = clamp(from);
    to = clamp(to);
    if (from > to)
        std::swap(from, to);
    if (from == to)
        return true;
    typing = false;
    record(TextChange{false, from, range(from, to)});
    rawDelete(from, to);
    const auto shift = [&](Position& p) {
        if (p >= to)
            p -= to - from;
        else if (p > from)
            p = from;
    };
    shift(anchor_);
    shift(caret_);
    return true;
}

bool CodeDocument::replaceSelection(const std::string& text) {
    if (readOnly_)
        return false;
    const Position start = selectionStart();
    const bool wasTyping = typing;
    if (selectionEnd() == start && text.empty())
        return true;
    cutRedo();
    const std::size_t stepsBefore = history.size();
    if (selectionEnd() > start)
        deleteRange(start, selectionEnd());
    typing = wasTyping && selectionEnd() == start;
    insertText(start, text);
    mergeSteps(stepsBefore);
    anchor_ = caret_ = start + static_cast<Position>(text.size());
    return true;
}

// The steps recorded from `first` on become one.
void CodeDocument::mergeSteps(std::size_t first) {
    if (!collectUndo || history.size() < first + 2 || undoAt != static_cast<int>(history.size()))
        return;
    for (std::size_t i = first + 1; i < history.size(); ++i)
        for (const TextChange& c : history[i].changes)
            history[first].changes.push_back(c);
    history.resize(first + 1);
    undoAt = static_cast<int>(history.size());
}

std::string CodeDocument::range(Position from, Position to) const {
    from = clamp(from);
    to = clamp(to);
    if (to <= from)
        return std::string();
    return text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

int CodeDocument::lineFromPosition(Position position) const {
    position = clamp(position);
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), position);
    return static_cast<int>(it - lineStarts.begin()) - 1;
}

Position CodeDocument::lineStart(int line) const {
    if (line < 0)
        return 0;
    if (line >= lineCount())
        return length();
    return lineStarts[static_cast<std::size_t>(line)];
}

Position CodeDocument::lineEnd(int line) const {
    if (line < 0)
        return 0;
    if (line + 1 >= lineCount())
        return length();
    Position end = lineStarts[static_cast<std::size_t>(line) + 1] - 1;
    if (end > lineStart(line) && text_[static_cast<std::size_t>(end) - 1] == '\r')
        --end;
    return end;
}

int CodeDocument::column(Position position) const {
    position = clamp(position);
    const Position start = lineStart(lineFromPosition(position));
    int column = 0;
    for (Position p = start; p < position; ++p)
        column = text_[static_cast<std::size_t>(p)] == '\t' ? (column / 8 + 1) * 8 : column + 1;
    return column;
}

void CodeDocument::setSelection(Position anchor, Position caret) {
    anchor_ = anchor < 0 ? length() : clamp(anchor);
    caret_ = caret < 0 ? length() : clamp(caret);
    typing = false;
}

bool CodeDocument::undo() {
    if (!canUndo() || readOnly_)
        return false;
    typing = false;
    replaying = true;
    const UndoStep& step = history[static_cast<std::size_t>(--undoAt)];
    Position caret = 0;
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
        if (it->insert) {
            rawDelete(it->position, it->position + static_cast<Position>(it->text.size()));
            caret = it->position;
        } else {
            rawInsert(it->position, it->text);
            caret = it->position + static_cast<Position>(it->text.size());
        }
    }
    replaying = false;
    anchor_ = caret_ = caret;
    return true;
}

bool CodeDocument::redo() {
    if (!canRedo() || readOnly_)
        return false;
    typing = false;
    replaying = true;
    const UndoStep& step = history[static_cast<std::size_t>(undoAt++)];
    Position caret = 0;
    for (const TextChange& c : step.changes) {
        if (c.insert) {
            rawInsert(c.position, c.text);
            caret = c.position + static_cast<Position>(c.text.size());
        } else {
            rawDelete(c.position, c.position + static_cast<Position>(c.text.size()));
            caret = c.position;
        }
    }
    replaying = false;
    anchor_ = caret_ = caret;
    return true;
}

void CodeDocument::emptyUndo() {
    history.clear();
    if (savePoint != undoAt)
        savePointLost = true;
    undoAt = 0;
    savePoint = 0;
    typing = false;
}

void CodeDocument::setUndoCollection(bool collect) {
    collectUndo = collect;
    typing = false;
}

void CodeDocument::setSavePoint() {
    savePoint = undoAt;
    savePointLost = false;
    typing = false;
}

std::uint32_t CodeDocument::markers(int line) const {
    if (line < 0 || line >= lineCount())
        return 0;
    return lines[static_cast<std::size_t>(line)].markers;
}

bool CodeDocument::addMarker(int line, int marker) {
    if (line < 0 || line >= lineCount() || marker < 0 || marker > 31)
        return false;
    lines[static_cast<std::size_t>(line)].markers |= 1u << marker;
    return true;
}

void CodeDocument::deleteMarker(int line, int marker) {
    if (line < 0 || line >= lineCount() || marker < -1 || marker > 31)
        return;
    if (marker == -1)
        lines[static_cast<std::size_t>(line)].markers = 0;
    else
        lines[static_cast<std::size_t>(line)].markers &= ~(1u << marker);
}

void CodeDocument::deleteAllMarkers(int marker) {
    for (int l = 0; l < lineCount(); ++l)
        deleteMarker(l, marker);
}

int CodeDocument::nextMarker(int from, std::uint32_t mask) const {
    for (int l = std::max(0, from); l < lineCount(); ++l)
        if (markers(l) & mask)
            return l;
    return -1;
}

int CodeDocument::previousMarker(int from, std::uint32_t mask) const {
    for (int l = std::min(from, lineCount() - 1); l >= 0; --l)
        if (markers(l) & mask)
            return l;
    return -1;
}

void CodeDocument::setLexer(int lexer) {
    lexer_ = lexer;
    stylesValid = false;
}

void CodeDocument::setKeywords(int set, const std::string& words) {
    if (set < 0 || set > 8)
        return;
    // Kept with single blanks, so a word can be looked up between blanks.
    std::istringstream in(words);
    std::string word, joined;
    while (in >> word)
        joined += (joined.empty() ? "" : " ") + word;
    keywords[set] = joined;
    stylesValid = false;
}

const std::string& CodeDocument::keywordSet(int set) const {
    static const std::string none;
    return set < 0 || set > 8 ? none : keywords[set];
}

void CodeDocument::setProperty(const std::string& key, const std::string& value) {
    properties[key] = value;
    stylesValid = false;
}

std::string CodeDocument::property(const std::string& key) const {
    const auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
}

// Styles every byte and gives every line its fold level, in one pass over
// the whole text.
void CodeDocument::restyle() {
    const std::string& t = text_;
    styles.assign(t.size(), kLuaDefault);
    levels.assign(lineStarts.size(), kFoldBase);
    if (lexer_ != kLuaLexer) {
        stylesValid = true;
        return;
    }
    std::vector<int> delta(lineStarts.size(), 0);
    const auto fill = [&](std::size_t from, std::size_t to, unsigned char style) {
        std::fill(styles.begin() + static_cast<std::ptrdiff_t>(from), styles.begin() + static_cast<std::ptrdiff_t>(to),
                  style);
    };
    std::size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        const int line = lineFromPosition(static_cast<Position>(i));
        if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
            const int level = longBracket(t, i + 2);
            if (level >= 0) {
                const std::size_t end = longBracketEnd(t, i + 4 + static_cast<std::size_t>(level), level);
                fill(i, end, kLuaComment);
                ++delta[static_cast<std::size_t>(line)];
                --delta[static_cast<std::size_t>(lineFromPosition(static_cast<Position>(end)))];
                i = end;
            } else {
                std::size_t end = t.find_first_of("\r\n", i);
                end = end == std::string::npos ? t.size() : end;
                fill(i, end, (i + 2 < t.size() && t[i + 2] == '-') ? kLuaCommentDoc : kLuaCommentLine);
                i = end;
            }
        } else if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            bool closed = false;
            while (j < t.size() && t[j] != '\n' && t[j] != '\r') {
                if (t[j] == '\\' && j + 1 < t.size()) {
                    j += 2;
                    continue;
                }
                if (t[j++] == c) {
                    closed = true;
                    break;
                }
            }
            fill(i, j, closed ? (c == '"' ? kLuaString : kLuaCharacter) : kLuaStringEol);
            i = j;
        } else if (longBracket(t, i) >= 0) {
            const int level = longBracket(t, i);
            const std::size_t end = longBracketEnd(t, i + 2 + static_cast<std::size_t>(level), level);
            fill(i, end, kLuaLiteralString);
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1])))) {
            std::size_t j = i;
            while (j < t.size() &&
                   (identChar(t[j]) || t[j] == '.' || ((t[j] == '+' || t[j] == '-') && (lowerAscii(t[j - 1]) == 'e'))))
                ++j;
            fill(i, j, kLuaNumber);
            i = j;
        } else if (identStart(c)) {
            std::size_t j = i;
            while (j < t.size() && identChar(t[j]))
                ++j;
            const std::string word = t.substr(i, j - i);
            unsigned char style = kLuaIdentifier;
            if (wordIn(keywords[0], word))
                style = kLuaWord;
            for (int set = 1; set < 8 && style == kLuaIdentifier; ++set)
                if (wordIn(keywords[set], word))
                    style = static_cast<unsigned char>(12 + set);
            fill(i, j, style);
            if (word == "function" || word == "do" || word == "if" || word == "repeat")
                ++delta[static_cast<std::size_t>(line)];
            else if (word == "end" || word == "until")
                --delta[static_cast<std::size_t>(line)];
            i = j;
        } else if (c == '#' && static_cast<Position>(i) == lineStart(line)) {
            std::size_t end = t.find_first_of("\r\n", i);
            end = end == std::string::npos ? t.size() : end;
            fill(i, end, kLuaPreprocessor);
            i = end;
        } else if (std::ispunct(static_cast<unsigned char>(c))) {
            styles[i] = kLuaOperator;
            if (c == '{' || c == '(')
                ++delta[static_cast<std::size_t>(line)];
            else if (c == '}' || c == ')')
                --delta[static_cast<std::size_t>(line)];
            ++i;
        } else {
            ++i;
        }
    }
    int level = 0;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        levels[l] = kFoldBase + std::max(0, level);
        if (delta[l] > 0)
            levels[l] |= kFoldHeader;
        level = std::max(0, level + delta[l]);
    }
    stylesValid = true;
}

unsigned char CodeDocument::styleAt(Position position) {
    if (!stylesValid)
        restyle();
    if (position < 0 || position >= length())
        return 0;
    return styles[static_cast<std::size_t>(position)];
}

int CodeDocument::foldLevel(int line) {
    if (line < 0 || line >= lineCount())
        return kFoldBase;
    if (property("fold") != "1")
        return kFoldBase;
    if (!stylesValid)
        restyle();
    return levels[static_cast<std::size_t>(line)];
}

bool CodeDocument::foldExpanded(int line) {
    return line >= 0 && line < lineCount() && !lines[static_cast<std::size_t>(line)].contracted;
}

void CodeDocument::toggleFold(int line) {
    if (line < 0 || line >= lineCount() || !(foldLevel(line) & kFoldHeader))
        return;
    lines[static_cast<std::size_t>(line)].contracted = !lines[static_cast<std::size_t>(line)].contracted;
}

bool CodeDocument::lineHidden(int line) {
    if (property("fold") != "1")
        return false;
    // Hidden when some header above it is contracted and the line is
    // deeper than that header.
    const int own = foldLevel(line) & kFoldNumberMask;
    int needed = own;
    for (int l = line - 1; l >= 0 && needed > (kFoldBase & kFoldNumberMask); --l) {
        const int level = foldLevel(l);
        const int number = level & kFoldNumberMask;
        if ((level & kFoldHeader) && number < needed) {
            if (lines[static_cast<std::size_t>(l)].contracted)
                return true;
            needed = number;
        }
    }
    return false;
}

StyleDefinition& CodeDocument::style(int number) {
    return styleTable[static_cast<std::size_t>(std::max(0, std::min(number, 255)))];
}

void CodeDocument::clearAllStyles() {
    const StyleDefinition base = styleTable[kDefaultStyle];
    for (StyleDefinition& s : styleTable)
        s = base;
}

MarginDefinition& CodeDocument::margin(int number) { return margins[std::max(0, std::min(number, 4))]; }

MarkerDefinition& CodeDocument::marker(int number) { return markerTable[std::max(0, std::min(number, 31))]; }

bool CodeDocument::isWordChar(char c) const { return identChar(c) || static_cast<unsigned char>(c) >= 0x80; }

Position CodeDocument::find(const std::string& what, int flags, Position min, Position max, Position* matchEnd) const {
    const bool backwards = min > max;
    Position low = clamp(backwards ? max : min);
    Position high = clamp(backwards ? min : max);
    if (what.empty())
        return -1;
    const bool matchCase = flags & kFindMatchCase;
    const bool wholeWord = flags & kFindWholeWord;
    const auto wordBounded = [&](Position s, Position e) {
        if (!wholeWord)
            return true;
        const bool before = s == 0 || !isWordChar(text_[static_cast<std::size_t>(s) - 1]);
        const bool after = e >= length() || !isWordChar(text_[static_cast<std::size_t>(e)]);
        return before && after;
    };
    if (flags & kFindRegExp) {
        std::regex pattern;
        try {
            auto options = std::regex::ECMAScript;
            if (!matchCase)
                options |= std::regex::icase;
            pattern = std::regex(what, options);
        } catch (const std::regex_error&) {
            return -1;
        }
        Position found = -1, foundEnd = -1;
        const auto begin = text_.begin() + low;
        const auto end = text_.begin() + high;
        for (auto it = std::sregex_iterator(begin, end, pattern); it != std::sregex_iterator(); ++it) {
            const Position s = low + it->position();
            const Position e = s + it->length();
            if (!wordBounded(s, e))
                continue;
            found = s;
            foundEnd = e;
            if (!backwards)
                break;
        }
        if (found >= 0 && matchEnd)
            *matchEnd = foundEnd;
        return found;
    }
    const Position n = static_cast<Position>(what.size());
    const auto matchesAt = [&](Position s) {
        for (Position k = 0; k < n; ++k) {
            char a = text_[static_cast<std::size_t>(s + k)], b = what[static_cast<std::size_t>(k)];
            if (!matchCase) {
                a = lowerAscii(a);
                b = lowerAscii(b);
            }
            if (a != b)
                return false;
        }
        return wordBounded(s, s + n);
    };
    if (!backwards) {
        for (Position s = low; s + n <= high; ++s)
            if (matchesAt(s)) {
                if (matchEnd)
                    *matchEnd = s + n;
                return s;
            }
    } else {
        for (Position s = high - n; s >= low; --s)
            if (matchesAt(s)) {
                if (matchEnd)
                    *matchEnd = s + n;
                return s;
            }
    }
    return -1;
}

std::vector<TextChange> CodeDocument::takeChanges() {
    std::vector<TextChange> out;
    out.swap(pending);
    return out;
}

}  // namespace editor
}  // namespace win
