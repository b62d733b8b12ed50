/*
 * Splits an edit control's text into a table of lines and uses that table to convert between
 * character positions and pixels. relayout rebuilds st.lines from the text, style and client
 * width; the hit-testing, caret and scrolling functions then read it, so it must run after any of
 * those change and before they are called. Widths come from the font that measureFont selected
 * into st.measure, and row heights from the st.lineHeight it stored. Points are client
 * coordinates, shifted by st.topLine vertically and st.scrollX horizontally.
 */
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/edit/EditState.h"
#include "platform/comctl/edit/EditText.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace win {

DWORD editStyle(const EditState& st) { return static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)); }
bool isMultiLine(const EditState& st) { return (editStyle(st) & ES_MULTILINE) != 0; }
bool isReadOnly(const EditState& st) { return (editStyle(st) & ES_READONLY) != 0; }

// Every width measured later depends on this selection, so a new font needs this call and then
// relayout. If the metrics can't be read, the old line height stays; the minimum of 1 matters
// because other functions divide by it.
void measureFont(EditState& st) {
    SelectObject(st.measure, st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    if (GetTextMetrics(st.measure, &tm))
        st.lineHeight = std::max<int>(1, tm.tmHeight);
}

RECT formatRect(const EditState& st) {
    RECT r;
    GetClientRect(st.hwnd, &r);
    r.left += st.leftMargin;
    r.right -= st.rightMargin;
    // Margins wider than the client area give an empty rectangle rather than a negative width.
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

std::string shownText(const EditState& st, std::size_t from, std::size_t to) {
    if (!st.passwordChar)
        return encodeText(st.text, from, to);
    // One mask per character, so widths and hit tests follow what is displayed and not the hidden
    // text.
    const std::string one = encodeChar(st.passwordChar);
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += one;
    return out;
}

int prefixWidth(const EditState& st, std::size_t from, std::size_t to) {
    if (to <= from)
        return 0;
    const std::string s = shownText(st, from, to);
    SIZE size{0, 0};
    GetTextExtentPoint32(st.measure, s.data(), static_cast<int>(s.size()), &size);
    return size.cx;
}

int lineWidth(const EditState& st, const EditLine& line) { return prefixWidth(st, line.start, line.end); }

namespace {

bool wraps(const EditState& st) { return isMultiLine(st) && !(editStyle(st) & ES_AUTOHSCROLL); }

// Lays one paragraph [from, to) out in lines at most `width` wide, breaking
// after the last space that fits (spaces may hang past the edge), else
// inside the word.
void wrapParagraph(EditState& st, std::size_t from, std::size_t to, std::size_t next, int width) {
    std::size_t start = from;
    for (;;) {
        if (prefixWidth(st, start, to) <= width) {
            st.lines.push_back(EditLine{start, to, next});
            return;
        }
        std::size_t fit = start + 1;  // at least one character per line
        while (fit < to && prefixWidth(st, start, fit + 1) <= width)
            ++fit;
        // Spaces after the last fitting character stay on this line, so the next one starts with a
        // word. With room for 2 equal-width characters, "ab cd" gives "ab " and "cd".
        std::size_t brk = fit;
        while (brk < to && st.text[brk] == ' ')
            ++brk;
        if (brk == fit) {
            // The break fell inside a word, so back up to just after the previous space: with room
            // for 4, "ab cd" fits "ab c" and breaks at 3. If there is no space, the word itself is
            // split at fit.
            std::size_t b = fit;
            while (b > start && st.text[b - 1] != ' ')
                --b;
            if (b > start)
                brk = b;
        }
        // A wrapped line has end equal to next, as no line break lies between; charAtPoint relies
        // on this.
        st.lines.push_back(EditLine{start, brk, brk});
        start = brk;
        if (start >= to) {
            // Hanging spaces used up the paragraph, so this is its last line and must skip the
            // line break like any other.
            st.lines.back().next = next;
            return;
        }
    }
}

}  // namespace

// Leaves at least one line even for empty text, which lets callers index st.lines freely. A
// trailing line feed adds an empty last line: "a\n" gives {0,1,2} and {2,2,2}.
void relayout(EditState& st) {
    st.lines.clear();
    const std::size_t n = st.text.size();
    if (!isMultiLine(st)) {
        st.lines.push_back(EditLine{0, n, n});
        return;
    }
    const RECT f = formatRect(st);
    const int width = std::max<int>(1, f.right - f.left);
    const bool wrap = wraps(st);
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = st.text.find(U'\n', start);
        const std::size_t stop = lf == std::u32string::npos ? n : lf;
        std::size_t end = stop;
        // The carriage return of a CR LF pair is left out of the visible range, while next still
        // steps over both.
        if (end > start && st.text[end - 1] == '\r')
            --end;
        const std::size_t next = lf == std::u32string::npos ? n : lf + 1;
        if (wrap && end > start)
            wrapParagraph(st, start, end, next, width);
        else
            st.lines.push_back(EditLine{start, end, next});
        if (lf == std::u32string::npos)
            break;
        start = next;
    }
    if (st.topLine >= st.lines.size())
        st.topLine = st.lines.size() - 1;
}

int visibleLineCount(const EditState& st) {
    const RECT f = formatRect(st);
    return std::max(1, static_cast<int>((f.bottom - f.top) / st.lineHeight));
}

int horizontalScrollLimit(const EditState& st) {
    int widest = 0;
    for (const EditLine& line : st.lines)
        widest = std::max(widest, lineWidth(st, line));
    const RECT f = formatRect(st);
    const int page = std::max(1, static_cast<int>(f.right - f.left));
    // Never drops below the current scrollX, so a view already scrolled past the text stays in
    // range. With widest 300 and page 100 the limit is 200, or 250 if scrollX is 250.
    return std::max(widest, st.scrollX + page) - page;
}

std::size_t lineOf(const EditState& st, std::size_t pos) {
    // The line a position belongs to: the last line starting at or before
    // it (a position where a wrapped line broke begins the next line).
    std::size_t i = 0;
    for (std::size_t k = 0; k < st.lines.size(); ++k)
        if (st.lines[k].start <= pos)
            i = k;
    return i;
}

int alignOffset(const EditState& st, const EditLine& line) {
    const DWORD style = editStyle(st);
    if (!(style & (ES_CENTER | ES_RIGHT)))
        return 0;
    const RECT f = formatRect(st);
    const int room = (f.right - f.left) - lineWidth(st, line);
    // A line too wide for the rectangle starts at the left edge, leaving the rest to scrolling.
    if (room <= 0)
        return 0;
    return (style & ES_RIGHT) ? room : room / 2;
}

POINT pointOfChar(const EditState& st, std::size_t pos) {
    const RECT f = formatRect(st);
    const std::size_t li = lineOf(st, pos);
    const EditLine& line = st.lines[li];
    POINT p;
    // Positions inside a line break are drawn at the end of the visible text.
    p.x = f.left + alignOffset(st, line) + prefixWidth(st, line.start, std::min(pos, line.end)) - st.scrollX;
    p.y = f.top + (static_cast<int>(li) - static_cast<int>(st.topLine)) * st.lineHeight;
    return p;
}

std::size_t charAtPoint(const EditState& st, POINT p) {
    const RECT f = formatRect(st);
    // Division would round a point just above the rectangle to row 0, so -1 is used explicitly; it
    // selects the line above topLine, and the clamp handles both ends.
    long row = static_cast<long>(st.topLine) + (p.y >= f.top ? (p.y - f.top) / st.lineHeight : -1);
    row = std::clamp<long>(row, 0, static_cast<long>(st.lines.size()) - 1);
    const EditLine& line = st.lines[static_cast<std::size_t>(row)];
    const int x = p.x - f.left - alignOffset(st, line) + st.scrollX;
    int before = 0;
    for (std::size_t i = line.start; i < line.end; ++i) {
        const int after = prefixWidth(st, line.start, i + 1);
        // The nearer edge wins: for a character spanning 10 to 20, x 14 gives its position and x
        // 15 moves on to the next.
        if (x < (before + after) / 2)
            return i;
        before = after;
    }
    // Past the end of a wrapped line the caret stays on it, before the
    // character where the next line begins.
    if (line.end == line.next && line.end > line.start && line.next < st.text.size())
        return line.end - 1;
    return line.end;
}

// Changes only the scroll state; the result tells the caller whether anything moved.
bool scrollToCaret(EditState& st) {
    bool moved = false;
    const RECT f = formatRect(st);
    const DWORD style = editStyle(st);
    const bool multi = (style & ES_MULTILINE) != 0;
    if (multi) {
        const std::size_t li = lineOf(st, st.caret);
        const std::size_t rows = static_cast<std::size_t>(visibleLineCount(st));
        if (li < st.topLine) {
            st.topLine = li;
            moved = true;
        } else if (li >= st.topLine + rows) {
            st.topLine = li - rows + 1;
            moved = true;
        }
    }
    if (!multi || (style & ES_AUTOHSCROLL)) {
        const EditLine& line = st.lines[lineOf(st, st.caret)];
        const int x = alignOffset(st, line) + prefixWidth(st, line.start, std::min(st.caret, line.end));
        const int width = std::max<int>(1, f.right - f.left);
        int scroll = st.scrollX;
        if (x < scroll)
            scroll = std::max(0, x - width / 4);
        else if (x > scroll + width - 1)
            scroll = x - width + 1 + width / 4;
        if (scroll != st.scrollX) {
            st.scrollX = scroll;
            moved = true;
        }
    }
    return moved;
}

bool textFits(EditState& st, const std::u32string& text) {
    const DWORD style = editStyle(st);
    const bool multi = (style & ES_MULTILINE) != 0;
    // A control that scrolls automatically in its main direction has no size limit, so nothing is
    // measured.
    if (multi ? (style & ES_AUTOVSCROLL) != 0 : (style & ES_AUTOHSCROLL) != 0)
        return true;
    std::u32string kept;
    // The candidate is laid out in place of the real text, which is why st isn't const.
    kept.swap(st.text);
    st.text = text;
    relayout(st);
    bool fits;
    if (multi) {
        fits = static_cast<int>(st.lines.size()) <= visibleLineCount(st);
    } else {
        const RECT f = formatRect(st);
        fits = lineWidth(st, st.lines[0]) <= f.right - f.left;
    }
    st.text.swap(kept);
    // The lines still describe the candidate, so they are rebuilt for the restored text.
    relayout(st);
    return fits;
}

}  // namespace win
