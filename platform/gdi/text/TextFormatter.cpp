/*
 * Turns a string and DrawText flags into measured lines. format() drives the rest: it strips the
 * prefixes, cuts the text into hard lines, wraps them if asked, measures each piece and last
 * shortens the pieces that are too wide. Positions count characters after prefix removal, so the
 * underline is found first and rebased for each line. Tabs count from the start of the line being
 * measured, so shortened text is measured again.
 */
#include "platform/gdi/text/TextFormatter.h"

#include "platform/gdi/text/Text.h"

#include <algorithm>

namespace win {

namespace {
const std::u32string ellipsis = U"...";
bool isSpace(char32_t c) { return c == ' '; }
}  // namespace

TextFormatter::TextFormatter(Advance advance, int averageCharWidth)
    : advance_(std::move(advance)), averageCharWidth_(averageCharWidth) {}

// The underline index counts characters of the output, not the input: "a&&b&c" becomes "a&bc" with
// underline 3. A doubled "&" leaves the index alone, and a later prefix overwrites an earlier one.
std::u32string TextFormatter::stripPrefixes(const std::u32string& text, int& underline) {
    std::u32string out;
    underline = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size())
            break;  // a final lone "&"
        ++i;
        if (text[i] != '&')
            underline = int(out.size());
        out += text[i];
    }
    return out;
}

int TextFormatter::tabWidth(UINT format) const {
    if (!(format & DT_EXPANDTABS))
        return 0;
    // Both factors are raised to at least 1, so an expanded tab has a positive width and 0 is left
    // to mean no expansion. Eight stops with an average width of 7 give 56.
    const int stops = (format & DT_TABSTOP) ? int((format >> 8) & 0xff) : 8;
    return std::max(1, stops) * std::max(1, averageCharWidth_);
}

void TextFormatter::measure(TextLine& line, int tab) const {
    line.x.resize(line.text.size());
    int x = 0;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        line.x[i] = x;
        const char32_t c = line.text[i];
        // A tab moves on even when x already stands on a multiple: with a width of 56, x 20 goes
        // to 56 and x 56 goes to 112.
        if (c == '\t')
            x = tab > 0 ? (x / tab + 1) * tab : x;
        else
            x += advance_(c);
    }
    line.width = x;
}

int TextFormatter::widthOf(const std::u32string& s, int tab) const {
    TextLine l;
    l.text = s;
    measure(l, tab);
    return l.width;
}

void TextFormatter::ellipsize(TextLine& line, UINT format, int width, int tab) const {
    if (line.width <= width)
        return;
    const std::u32string original = line.text;
    auto endCut = [&](const std::u32string& s) {
        std::u32string head = s;
        // Each try measures the text with the dots. When nothing fits, the head ends up empty and
        // the dots stand alone, even if they are too wide.
        while (!head.empty() && widthOf(head + ellipsis, tab) > width)
            head.pop_back();
        return head;
    };
    std::u32string result;
    std::size_t kept = 0;  // characters of the original kept at the start
    if (format & DT_PATH_ELLIPSIS) {
        const std::size_t slash = original.find_last_of(U"\\/");
        if (slash != std::u32string::npos && slash > 0) {
            const std::u32string tail = original.substr(slash);
            std::u32string head = original.substr(0, slash);
            while (!head.empty() && widthOf(head + ellipsis + tail, tab) > width)
                head.pop_back();
            if (widthOf(head + ellipsis + tail, tab) <= width) {
                result = head + ellipsis + tail;
                kept = head.size();
            }
        }
        if (result.empty()) {
            result = endCut(original);
            kept = result.size();
            result += ellipsis;
        }
    } else if (format & DT_WORD_ELLIPSIS) {
        std::u32string head = endCut(original);
        // A cut inside a word goes back to the last space: "hello big wo" from "hello big world"
        // becomes "hello big". If the next original character is a space, the last word is whole
        // and stays.
        const std::size_t space = head.find_last_of(U' ');
        if (space != std::u32string::npos && head.size() < original.size() && !isSpace(original[head.size()])) {
            head.resize(space);
        }
        while (!head.empty() && isSpace(head.back()))
            head.pop_back();
        kept = head.size();
        result = head + ellipsis;
    } else {
        result = endCut(original);
        kept = result.size();
        result += ellipsis;
    }
    // Characters from kept on were cut or, in the tail of a path, moved, so an underline there
    // would mark the wrong place.
    if (line.underline >= int(kept))
        line.underline = -1;
    line.text = result;
    measure(line, tab);
}

std::vector<TextLine> TextFormatter::format(const std::u32string& input, UINT format, int width) const {
    const int tab = tabWidth(format);
    int underline = -1;
    std::u32string text = input;
    if (!(format & DT_NOPREFIX)) {
        text = stripPrefixes(input, underline);
        if (format & DT_HIDEPREFIX)
            underline = -1;
    }

    // Hard lines: [start, end) of `text`.
    std::vector<std::pair<std::size_t, std::size_t>> hard;
    if (format & DT_SINGLELINE) {
        hard.emplace_back(0, text.size());
    } else {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n')
                continue;
            hard.emplace_back(start, i);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        // The rest after the last break counts as a line even when empty, so "a\n" gives two lines
        // and empty input gives one.
        hard.emplace_back(start, text.size());
    }

    std::vector<TextLine> lines;
    auto emit = [&](std::size_t a, std::size_t b) {
        TextLine l;
        l.text = text.substr(a, b - a);
        if (underline >= int(a) && underline < int(b))
            l.underline = underline - int(a);
        measure(l, tab);
        lines.push_back(std::move(l));
    };
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    for (const auto& [start, end] : hard) {
        if (!wrap) {
            emit(start, end);
            continue;
        }
        std::size_t pos = start;
        bool first = true;
        for (;;) {
            if (!first)
                while (pos < end && isSpace(text[pos]))
                    ++pos;
            first = false;
            // Walk while the characters fit; remember the last break.
            int x = 0;
            std::size_t i = pos, lastBreak = std::u32string::npos;
            bool fits = true;
            while (i < end) {
                const char32_t c = text[i];
                if (isSpace(c)) {
                    // Only the first space of a run is recorded, so the emitted line ends before
                    // the run. Spaces add to x but do not end the line; the next other character
                    // does.
                    if (i > pos && !isSpace(text[i - 1]))
                        lastBreak = i;
                } else {
                    const int nx = c == '\t' ? (tab > 0 ? (x / tab + 1) * tab : x) : x + advance_(c);
                    if (nx > width && i > pos) {
                        fits = false;
                        break;
                    }
                }
                x = c == '\t' ? (tab > 0 ? (x / tab + 1) * tab : x) : x + advance_(c);
                ++i;
            }
            if (fits) {
                std::size_t e = end;
                while (e > pos && isSpace(text[e - 1]))
                    --e;
                emit(pos, e);
                break;
            }
            // With advances of 10 and a width of 50, "ab cd ef" would reach 70 at the e, with
            // lastBreak at 5. "ab cd" goes out, and the next turn skips the space and starts at
            // "ef".
            if (lastBreak != std::u32string::npos && lastBreak > pos) {
                emit(pos, lastBreak);
                pos = lastBreak;
            } else {
                // A word wider than the line is not broken: it keeps a line
                // of its own and runs past the edge (clipped when drawn).
                std::size_t cut = pos;
                while (cut < end && !isSpace(text[cut]))
                    ++cut;
                emit(pos, cut);
                pos = cut;
            }
            if (pos >= end)
                break;
        }
    }

    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (TextLine& l : lines)
            ellipsize(l, format, width, tab);
    return lines;
}

}  // namespace win
