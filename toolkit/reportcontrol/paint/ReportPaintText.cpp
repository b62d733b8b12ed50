// The paint manager's item text layout: single-line and word-wrapped
// captions with hyperlinks. Blanks inside a link are replaced by a
// substitute character while the caption is laid out, so that word
// breaking never splits a link; they are measured and drawn as blanks.
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportHyperlink.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <algorithm>
#include <string>

namespace VNT {

using win::BOOL;
using win::CDC;
using win::COLORREF;
using win::CString;
using win::FALSE;
using win::RECT;
using win::SIZE;
using win::TRUE;

namespace {

// It is a single byte like the blank it stands for, so the links' byte offsets stay valid, and
// rptIsBreak does not accept it as a break.
constexpr char kLinkBlank = '\x01';

// Turns the substitutes back into blanks just before measuring or drawing. A negative count gives
// an empty string, and otherwise the text must have at least that many bytes.
std::string rptUnprotect(const char* text, int count) {
    std::string out(text, static_cast<std::size_t>(std::max(count, 0)));
    std::replace(out.begin(), out.end(), kLinkBlank, ' ');
    return out;
}

// A carriage return is not a break here, which is why DrawMultiLineText turns it into a blank
// before looking for words.
bool rptIsBreak(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The height of one line in the font now selected into the device context, so the caller must have
// selected the item's font first.
int rptTextBlankHeight(CDC* dc) {
    SIZE size{};
    win::GetTextExtentPoint32(*dc, " ", 1, &size);
    return size.cy;
}

// At most `chars` UTF-8 characters of the text: a cell `width` pixels wide
// shows no more than one character per pixel, so an ellipsis drawn from
// the prefix looks as one drawn from the whole (long) text.
int rptFittingPrefix(const char* text, int length, int width) {
    // The two extra characters make sure the prefix still overflows the cell when the whole text
    // does. A negative width counts as zero and leaves two characters.
    const int chars = std::max(width, 0) + 2;
    int seen = 0;
    // Continuation bytes, whose top two bits are 10, are not counted, so the cut falls before a
    // whole character. With width 0 and the text "aéb", the third character starts at byte 3, and
    // the prefix is the three bytes of "aé".
    for (int i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++seen > chars)
            return i;
    return length;
}

}  // namespace

// A negative count means the text runs to its terminating null. Substitutes are measured as
// blanks, so protected and plain text have the same width.
int CSTKReportPaintManager::GetTextWidth(CDC* dc, const char* text, int count) {
    if (count < 0)
        count = static_cast<int>(std::char_traits<char>::length(text));
    const std::string plain = rptUnprotect(text, count);
    SIZE size{};
    win::GetTextExtentPoint32(*dc, plain.c_str(), static_cast<int>(plain.size()), &size);
    return size.cx;
}

// Replaces byte for byte and leaves the length alone, so the result can be indexed with the links'
// offsets. Blanks are the sole characters replaced: a tab or a line feed inside a link still
// separates words.
void CSTKReportPaintManager::ProtectLinkSpaces(CSTKReportRecordItem* item, CString& text, char substitute) {
    const int length = text.GetLength();
    if (!item || length == 0)
        return;
    std::string work(text.GetString(), static_cast<std::size_t>(length));
    bool changed = false;
    for (int i = 0; i < item->GetHyperlinksCount(); ++i) {
        const CSTKReportHyperlink* link = item->GetHyperlinkAt(i);
        if (!link)
            continue;
        const int start = std::min(std::max(link->m_nHyperTextBegin, 0), length - 1);
        // The sum is made in 64 bits because offset plus length could overflow an int. It starts
        // from the unclamped offset: a link at -2 with length 5 covers bytes 0 to 2, not 0 to 4.
        const long long endWide = static_cast<long long>(link->m_nHyperTextBegin) + std::max(link->m_nHyperTextLen, 0);
        const int end = static_cast<int>(std::min<long long>(endWide, length));
        for (int c = start; c < end; ++c)
            if (work[static_cast<std::size_t>(c)] == ' ') {
                work[static_cast<std::size_t>(c)] = substitute;
                changed = true;
            }
    }
    if (changed)
        text = CString(work.c_str());
}

// Counts lines by filling each with as many words as fit, the way DrawMultiLineText does, and
// multiplies by the height of a blank. DrawItemCaption centres with this result, so a change to
// the wrapping rules here belongs there too.
int CSTKReportPaintManager::CalcTextHeight(CDC* dc, const CString& text, int width, BOOL wordBreak) {
    const int line = rptTextBlankHeight(dc);
    // The added blank ends the last word, so a word whose end is at t.size() - 1 has nothing after
    // it.
    const std::string t = std::string(text.GetString(), static_cast<std::size_t>(text.GetLength())) + " ";
    // Without word breaking only line feeds make lines: "a\nb" counts as two.
    if (!wordBreak)
        return line * (static_cast<int>(std::count(t.begin(), t.end(), '\n')) + 1);
    // The variable used holds the width filled on the current line, and 0 means that no word is on
    // it yet.
    int lines = 1, used = 0;
    const int blank = GetTextWidth(dc, " ", 1);
    std::size_t i = 0;
    while (i < t.size()) {
        if (t[i] == '\n') {
            ++lines;
            used = 0;
            ++i;
            continue;
        }
        if (t[i] == ' ' || t[i] == '\t') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < t.size() && !rptIsBreak(t[end]))
            ++end;
        const int w = GetTextWidth(dc, t.c_str() + i, static_cast<int>(end - i));
        if (w >= width) {
            // A word at least the width takes a line of its own.
            lines += used > 0 ? 1 : 0;
            // The line after the long word is counted here, as used goes back to 0 and the next
            // word adds none. With width 50 and words of 20, 60 and 10, the count goes from 1 to 2
            // for the long word and to 3 for the last.
            if (end < t.size() - 1)
                ++lines;
            used = 0;
        } else if (used == 0) {
            used = w;
        } else if (used + blank + w <= width) {
            // Any run of blanks between two words counts as one. With width 50 and a blank of 4, a
            // word of 26 still fits after one of 20, while a word of 27 wraps.
            used += blank + w;
        } else {
            ++lines;
            used = w;
        }
        i = end;
    }
    return line * lines;
}

// Links take the highlight colour in a selected row of a focused control, where the normal link
// colour would be drawn on the selection. The exception is the focused cell in cell focus mode,
// which keeps the normal link colour.
BOOL CSTKReportPaintManager::linkColorOf(STK_REPORTRECORDITEM_DRAWARGS* args, COLORREF* color) const {
    *color = m_clrHyper;
    CSTKReportControl* control = args->pControl;
    if (args->pRow && control && args->pRow->IsSelected() && control->HasFocus() &&
        !(control->m_bCellFocus && control->GetFocusedColumn() == args->pColumn && args->pRow->IsFocused()))
        *color = m_clrHighlightText;
    return TRUE;
}

void CSTKReportPaintManager::DrawItemCaption(STK_REPORTRECORDITEM_DRAWARGS* args,
                                             STK_REPORTRECORDITEM_METRICS* metrics) {
    CString text = metrics->strText;
    // This is a reference, so the inset below also changes args->rcItem for the caller, and it
    // does so even when the caption is empty.
    RECT& rect = args->rcItem;
    rect.left += 2;
    rect.top += 1;
    rect.right -= 2;
    if (text.IsEmpty())
        return;
    // With a fixed row height there is room for one line, so wrapping and vertical centring are
    // passed over.
    if (m_bFixedRowHeight) {
        int chars = 0, links = 0;
        DrawTextLine(args, text, rect, win::DT_END_ELLIPSIS, chars, links);
        return;
    }
    // DrawText centres vertically only for single lines, so a caption of several lines is centred
    // by moving the top of the rectangle.
    if (args->nTextAlign & win::DT_VCENTER) {
        CString measured = text;
        // The measured copy is protected as the drawn text will be; otherwise a link could wrap in
        // the measurement and stay whole in the drawing.
        ProtectLinkSpaces(args->pItem, measured, kLinkBlank);
        const int height =
            CalcTextHeight(args->pDC, measured, rect.right - rect.left, (args->nTextAlign & win::DT_WORDBREAK) != 0);
        const int free = (rect.bottom - rect.top) - height;
        // A caption that fills or overflows the cell stays at the top. With 20 pixels free the top
        // moves down by 8, and with 4 it does not move.
        if (free > 3)
            rect.top += free / 2 - 2;
    }
    DrawMultiLineText(args, text, rect, (args->nTextAlign & win::DT_WORDBREAK) != 0);
}

// Without links a single DrawText call does the work. With links, plain pieces and links are drawn
// in turn from left to right, each starting at the x where the last one ended. The links are
// walked by index, so they need to be in text order. On return charCounter and linkCounter tell
// how far the drawing got.
void CSTKReportPaintManager::DrawTextLine(STK_REPORTRECORDITEM_DRAWARGS* args, const CString& text, RECT rect,
                                          unsigned format, int& charCounter, int& linkCounter) {
    CDC* dc = args->pDC;
    const int links = args->pItem ? args->pItem->GetHyperlinksCount() : 0;
    const unsigned align = static_cast<unsigned>(args->nTextAlign) & (win::DT_CENTER | win::DT_RIGHT);
    if (links == 0) {
        // DrawText does the alignment and the ellipsis here, so it needs no more than the prefix
        // that can show.
        const int length = rptFittingPrefix(text, text.GetLength(), rect.right - rect.left);
        dc->DrawText(text, length, &rect,
                     (static_cast<unsigned>(args->nTextAlign) & 0xFFFF) | format | win::DT_SINGLELINE |
                         win::DT_NOPREFIX);
        return;
    }
    RECT calc{0, 0, 0, 0};
    dc->DrawText(text, text.GetLength(), &calc, win::DT_CALCRECT | win::DT_SINGLELINE | win::DT_NOPREFIX);
    const int textWidth = calc.right - calc.left, width = rect.right - rect.left;
    int x = rect.left;
    // Text as wide as the cell or wider starts at the left edge, whatever the alignment, so its
    // beginning stays visible. In a cell of 100, a text of 60 starts 20 further right when centred
    // and 40 when right-aligned.
    if (textWidth < width) {
        if (align & win::DT_CENTER)
            x += (width - textWidth) / 2;
        else if (align & win::DT_RIGHT)
            x += width - textWidth;
    }
    const char* s = text.GetString();
    const int length = text.GetLength();
    int at = std::max(charCounter, 0);
    while (x < rect.right && at <= length) {
        if (linkCounter < links) {
            const CSTKReportHyperlink* link = args->pItem->GetHyperlinkAt(linkCounter);
            // A null link sets the start to the end of the text, so all that remains is drawn as
            // plain text and the loop ends. The lower limit keeps the position from going back.
            const int start = link ? std::min(std::max(link->m_nHyperTextBegin, at), length) : length;
            std::string plain(s + at, s + start);
            // Line ends are dropped from the drawn copy only; the position advances by the offsets
            // in the original text.
            plain.erase(std::remove_if(plain.begin(), plain.end(), [](char c) { return c == '\n' || c == '\r'; }),
                        plain.end());
            if (!plain.empty() &&
                DrawString(&x, dc, CString(plain.c_str()), RECT{x, rect.top, rect.right, rect.bottom}, format) < 0)
                break;
            at = start;
            // x has moved past the plain piece by now, so the rectangle is built afresh for the
            // link.
            const int drawn = DrawLink(&x, args, linkCounter, text, RECT{x, rect.top, rect.right, rect.bottom}, format);
            const int linkLength = link ? std::max(0, std::min(link->m_nHyperTextLen, length - start)) : 0;
            at += drawn;
            ++linkCounter;
            // Fewer bytes drawn than the link has means that it reached the right edge, and
            // nothing after it could show.
            if (drawn < linkLength || at >= length)
                break;
        } else {
            // All links are done, so the rest of the text goes out in one piece.
            DrawString(&x, dc, CString(std::string(s + at, s + length).c_str()),
                       RECT{x, rect.top, rect.right, rect.bottom}, format);
            at = length;
            break;
        }
    }
    charCounter = at;
    win::SetTextAlign(*dc, win::TA_LEFT | win::TA_TOP);
}

// Draws one piece and moves x by its width. The single-line formats return the text's length, or
// -1 once x has reached the right edge, which callers take as the sign to stop. The format is
// compared as a whole value: a combination of flags matches neither branch, draws nothing and
// returns 0.
int CSTKReportPaintManager::DrawString(int* x, CDC* dc, const CString& text, RECT rect, unsigned format) {
    const int length = text.GetLength();
    if (format == win::DT_LEFT || format == win::DT_CENTER || format == win::DT_RIGHT ||
        format == win::DT_END_ELLIPSIS) {
        // The whole text is measured, not the prefix drawn below, because x must show that the
        // piece went past the edge.
        const int width = GetTextWidth(dc, text, length);
        *x += width;
        // Keeps the rectangle from being inverted when the piece starts beyond the right edge.
        rect.right = std::max(rect.left, static_cast<int>(rect.right));
        const std::string shown = rptUnprotect(text, rptFittingPrefix(text, length, rect.right - rect.left));
        dc->DrawText(shown.c_str(), static_cast<int>(shown.size()), &rect,
                     format | win::DT_NOPREFIX | win::DT_SINGLELINE);
        return *x < rect.right ? length : -1;
    }
    if (format == win::DT_WORDBREAK) {
        const std::string t(text.GetString(), static_cast<std::size_t>(length));
        std::string taken;
        std::size_t i = 0;
        while (i < t.size()) {
            while (i < t.size() && rptIsBreak(t[i]))
                ++i;
            std::size_t end = i;
            while (end < t.size() && !rptIsBreak(t[end]))
                ++end;
            if (end == i)
                break;
            // The line is rebuilt with one blank after each word, so the returned count is that of
            // the rebuilt text, not of the bytes read from the input.
            const std::string next = taken + t.substr(i, end - i) + " ";
            // The first word is taken even if it is too wide, so a text with any word always makes
            // progress.
            if (!taken.empty() &&
                GetTextWidth(dc, next.c_str(), static_cast<int>(next.size())) >= rect.right - rect.left)
                break;
            taken = next;
            i = end;
        }
        *x += GetTextWidth(dc, taken.c_str(), static_cast<int>(taken.size()));
        const std::string shown = rptUnprotect(taken.c_str(), static_cast<int>(taken.size()));
        dc->DrawText(shown.c_str(), static_cast<int>(shown.size()), &rect, win::DT_NOPREFIX);
        return static_cast<int>(taken.size());
    }
    return 0;
}

// Keeps the blanks at the link's ends, since DrawTextLine sets the next piece directly after it.
// DrawSingleLineText, which spaces the words itself, calls DrawLinkText with trimming instead.
int CSTKReportPaintManager::DrawLink(int* x, STK_REPORTRECORDITEM_DRAWARGS* args, int link, const CString& text,
                                     RECT rect, unsigned format) {
    const CString copy = text;
    return DrawLinkText(x, args, link, copy, rect, format, FALSE);
}

// Cuts the link out of the caption by the link's own offsets, draws it in the link colour and
// records its rectangle in the link's m_rcHyperSpot. The result is the number of caption bytes
// covered: 0 if there is nothing to draw, fewer than the link has if it was cut off.
int CSTKReportPaintManager::DrawLinkText(int* x, STK_REPORTRECORDITEM_DRAWARGS* args, int linkIndex,
                                         const CString& text, RECT rect, unsigned format, BOOL trim) {
    CSTKReportHyperlink* link = args->pItem ? args->pItem->GetHyperlinkAt(linkIndex) : nullptr;
    const int length = text.GetLength();
    // A link that starts outside the text is left alone, and its m_rcHyperSpot keeps its old
    // value.
    if (!link || link->m_nHyperTextBegin < 0 || link->m_nHyperTextBegin >= length)
        return 0;
    const int count = std::max(0, std::min(link->m_nHyperTextLen, length - link->m_nHyperTextBegin));
    if (count == 0)
        return 0;
    std::string part = rptUnprotect(text.GetString() + link->m_nHyperTextBegin, count);
    if (trim) {
        const auto first = part.find_first_not_of(" \t");
        const auto last = part.find_last_not_of(" \t");
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
    }
    COLORREF color = 0;
    linkColorOf(args, &color);
    CDC* dc = args->pDC;
    const COLORREF old = dc->SetTextColor(color);
    // DrawString moves x, so the left edge is kept for the rectangle and for the fitting below.
    const int left = *x;
    const int drawn = DrawString(x, dc, CString(part.c_str()), rect, format);
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(*dc, &tm);
    // A link cut off by the cell's edge ends where drawing stopped.
    link->m_rcHyperSpot = RECT{left, rect.top, std::min(*x, static_cast<int>(rect.right)), rect.top + tm.tmHeight};
    dc->SetTextColor(old);
    if (drawn < 0) {
        // How much of the link fit: the characters before the edge.
        int fit = 0;
        // Tries ever longer prefixes and keeps the longest that ends within the cell. From 10 to
        // an edge at 40, with characters of 8, three end at 34 and a fourth would end at 42, so
        // the result is 3.
        for (int n = 1; n <= static_cast<int>(part.size()); ++n)
            if (left + GetTextWidth(dc, part.c_str(), n) <= rect.right)
                fit = n;
        return fit;
    }
    // This is the length before trimming, because it counts bytes of the caption and not of the
    // drawn text.
    return count;
}

// With no links DrawText wraps the whole caption. Otherwise words are gathered into a line, held
// as the byte range from lineStart to lineEnd, and each full line goes to DrawSingleLineText. The
// rectangle is a copy whose top moves down line by line.
void CSTKReportPaintManager::DrawMultiLineText(STK_REPORTRECORDITEM_DRAWARGS* args, const CString& text, RECT rect,
                                               BOOL wordBreak) {
    CDC* dc = args->pDC;
    const unsigned base = static_cast<unsigned>(args->nTextAlign) & 0xFFFF;
    if (!args->pItem || args->pItem->GetHyperlinksCount() == 0) {
        dc->DrawText(text, text.GetLength(), &rect,
                     base | win::DT_NOPREFIX | win::DT_WORD_ELLIPSIS | (wordBreak ? win::DT_WORDBREAK : 0u));
        return;
    }
    std::string t(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    // Replaced rather than removed, so that the links' offsets still match.
    std::replace(t.begin(), t.end(), '\r', ' ');
    CString work(t.c_str());
    ProtectLinkSpaces(args->pItem, work, kLinkBlank);
    // Ends the last word with a break, as inside the text.
    work += " ";
    const std::string w(work.GetString(), static_cast<std::size_t>(work.GetLength()));
    const int lineHeight = std::max(rptTextBlankHeight(dc), 1);
    const int width = rect.right - rect.left;
    const int blank = GetTextWidth(dc, " ", 1);
    int lineStart = -1, lineEnd = -1, lineWidth = 0;
    // Draws the pending line, if there is one, and moves down in either case, so that an empty
    // line still takes up its height.
    auto flush = [&]() {
        if (lineStart >= 0)
            DrawSingleLineText(args, work, rect, lineStart, lineEnd, lineWidth);
        rect.top += lineHeight;
        lineStart = lineEnd = -1;
        lineWidth = 0;
    };
    std::size_t i = 0;
    // Stops at the first line that would start at or below the bottom; a line that starts above it
    // is drawn even if it does not fit whole.
    while (i < w.size() && rect.top < rect.bottom) {
        if (w[i] == '\n') {
            flush();
            ++i;
            continue;
        }
        if (w[i] == ' ' || w[i] == '\t') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < w.size() && !rptIsBreak(w[end]))
            ++end;
        const int wordWidth = GetTextWidth(dc, w.c_str() + i, static_cast<int>(end - i));
        // A word wider than the cell first ends the pending line and then gets one of its own,
        // with or without word breaking.
        if (wordWidth > width) {
            if (lineStart >= 0)
                flush();
            lineStart = static_cast<int>(i);
            lineEnd = static_cast<int>(end);
            lineWidth = wordWidth;
            flush();
        } else if (lineStart < 0) {
            lineStart = static_cast<int>(i);
            lineEnd = static_cast<int>(end);
            lineWidth = wordWidth;
        } else if (lineWidth + blank + wordWidth <= width || !wordBreak) {
            lineEnd = static_cast<int>(end);
            lineWidth += blank + wordWidth;
        } else {
            flush();
            lineStart = static_cast<int>(i);
            lineEnd = static_cast<int>(end);
            lineWidth = wordWidth;
        }
        i = end;
    }
    // The last line has no line feed after it to draw it.
    if (lineStart >= 0 && rect.top < rect.bottom)
        flush();
}

// Draws the words between first and last, one after another. The text is the protected copy, whose
// offsets equal the caption's, so links can be matched by position. The item must not be null;
// DrawMultiLineText calls this only for an item with links.
void CSTKReportPaintManager::DrawSingleLineText(STK_REPORTRECORDITEM_DRAWARGS* args, const CString& text, RECT rect,
                                                int first, int last, int lineWidth) {
    CDC* dc = args->pDC;
    const unsigned align = static_cast<unsigned>(args->nTextAlign);
    int x = rect.left;
    // Right alignment is tested before centring and wins if both flags are set. For a line of 60
    // in a cell from 0 to 100, x is 40 when right-aligned and 20 when centred.
    if (align & win::DT_RIGHT)
        x = rect.right - lineWidth;
    else if (align & win::DT_CENTER)
        x = rect.left + (rect.right - rect.left - lineWidth) / 2;
    // A line wider than the cell would otherwise start left of it.
    x = std::max(x, static_cast<int>(rect.left));
    const char* s = text.GetString();
    const int length = text.GetLength();
    const int blank = GetTextWidth(dc, " ", 1);
    int i = first;
    while (i < last && x < rect.right) {
        while (i < last && rptIsBreak(s[i]))
            ++i;
        int end = i;
        while (end < last && !rptIsBreak(s[end]))
            ++end;
        if (end == i)
            break;
        // The link lying in this word, if any.
        int linkIndex = -1;
        // A link belongs to the word in which it begins, and it must be longer than one byte.
        for (int l = 0; l < args->pItem->GetHyperlinksCount(); ++l) {
            const CSTKReportHyperlink* link = args->pItem->GetHyperlinkAt(l);
            if (link && link->m_nHyperTextBegin >= i && link->m_nHyperTextBegin < end &&
                link->m_nHyperTextBegin < length && link->m_nHyperTextLen > 1) {
                linkIndex = l;
                break;
            }
        }
        RECT run{x, rect.top, rect.right, rect.bottom};
        if (linkIndex < 0) {
            DrawString(&x, dc, CString(rptUnprotect(s + i, end - i).c_str()), run, win::DT_END_ELLIPSIS);
        } else {
            const CSTKReportHyperlink* link = args->pItem->GetHyperlinkAt(linkIndex);
            // A word may hold text on both sides of its link. In "(home)." with a link at 1 of
            // length 4, "(" is drawn first, then "home" in the link colour, then ")." from byte 5
            // on.
            const int linkEnd = std::min(end, link->m_nHyperTextBegin + link->m_nHyperTextLen);
            if (link->m_nHyperTextBegin > i)
                DrawString(&x, dc, CString(rptUnprotect(s + i, link->m_nHyperTextBegin - i).c_str()), run,
                           win::DT_END_ELLIPSIS);
            DrawLinkText(&x, args, linkIndex, text, RECT{x, rect.top, rect.right, rect.bottom}, win::DT_END_ELLIPSIS,
                         TRUE);
            if (linkEnd < end)
                DrawString(&x, dc, CString(rptUnprotect(s + linkEnd, end - linkEnd).c_str()),
                           RECT{x, rect.top, rect.right, rect.bottom}, win::DT_END_ELLIPSIS);
        }
        x += blank;
        i = end;
    }
}

}  // namespace VNT
