// The line layout of DrawText: "&" prefixes, hard line breaks, word breaks,
// tab expansion and the three ellipsis modes, over a measure of character
// advances. Pure arithmetic, so the rules are pinned without a font.
//
// Rules:
// - Prefixes (unless DT_NOPREFIX): "&&" is one "&"; "&x" shows x, the last
//   such character is underlined (not with DT_HIDEPREFIX); a final lone "&"
//   is dropped.
// - Without DT_SINGLELINE, "\r\n", "\n" and "\r" end lines.
// - DT_WORDBREAK breaks lines at runs of spaces; the spaces at the break
//   are dropped. A word wider than the line is not broken: it takes a line
//   of its own and runs past the edge (DT_CALCRECT then widens the
//   rectangle to it).
// - DT_EXPANDTABS moves a tab to the next multiple of the tab width
//   (eight average character widths, or the high byte of the format with
//   DT_TABSTOP); otherwise a tab has no width.
// - A line wider than the rectangle with DT_END_ELLIPSIS loses characters
//   at its end until it fits with "..." appended; DT_WORD_ELLIPSIS cuts at
//   the last space that lets it fit (or as END when there is none);
//   DT_PATH_ELLIPSIS keeps the part from the last "\" or "/" and cuts the
//   part before it from its end ("C:\Pro...\file.txt"), falling back to END.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace win {

struct TextLine {
    std::u32string text;
    std::vector<int> x;  // the left edge of each character, from the line's start
    int width = 0;
    int underline = -1;  // index of the underlined character, or -1
};

class TextFormatter {
public:
    using Advance = std::function<int(char32_t)>;

    TextFormatter(Advance advance, int averageCharWidth);

    std::vector<TextLine> format(const std::u32string& text, UINT format, int width) const;

    // Removes the prefixes; `underline` receives the underlined index or -1.
    static std::u32string stripPrefixes(const std::u32string& text, int& underline);

private:
    // Tab width for the format; 0 when tabs are not expanded.
    int tabWidth(UINT format) const;
    void measure(TextLine& line, int tab) const;
    int widthOf(const std::u32string& s, int tab) const;
    void ellipsize(TextLine& line, UINT format, int width, int tab) const;

    Advance advance_;
    int averageCharWidth_;
};

}  // namespace win
