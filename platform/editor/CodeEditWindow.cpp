/*
 * Implements a code editor control: each window owns a record holding its document, and messages
 * read or change that document through one window procedure. Window messages are tried first, then
 * text messages, then markers, styles, margins and folds, and what remains goes to the default
 * procedure. Edits end in afterChange, which tells the parent what changed and asks for a repaint.
 * The window either paints the document itself from measured pieces or, where a surface exists,
 * has that surface refreshed from the document. Parents can send messages back or close the window
 * while being notified, so the record counts the calls in progress and is deleted when the last
 * one leaves.
 */
#include "platform/editor/CodeEditWindow.h"

#include "platform/editor/CodeEditSurface.h"
#include "platform/editor/FoldTree.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win {

namespace {

using editor::CodeDocument;
using editor::Position;

// Raised by CodeEditBeep and read by codeEditBeepCount; it is shared by all editor windows and
// atomic, so it may be read from any thread.
std::atomic<unsigned> g_codeEditBeeps{0};

// The styles' fonts for one resolution (dots per inch), each made when first
// used: the screen's, or a printer's while a range is formatted for it.
struct StyleFonts {
    // Set this before the first font is made: a font already in the map keeps the height it was
    // created with.
    int dpi = 96;
    // Owns the font handles. There is no destructor to delete them, so dropFonts must run before
    // the map goes away.
    std::map<int, HFONT> byStyle;
};

// The record behind one editor window.
struct CodeEditState {
    HWND hwnd = nullptr;
    CodeDocument doc;
    // How many calls are working on this record, counting nested messages and userEdited. While it
    // is above zero the record must not be deleted, as callers further up the stack still use it.
    int busy = 0;
    // Marks a record whose window is gone while calls still run. The call that brings busy back to
    // zero deletes it.
    bool dead = false;
    int firstLine = 0;  // the first line shown (counting hidden lines)
    bool focused = false;
    bool selectionHidden = false;
    // The modified state the parent was last told about; afterChange compares with it, so a
    // save-point notification goes out on a change of state and not on each edit.
    bool wasModified = false;
    int searchFlags = 0;
    // The range searchInTarget looks in. A match narrows it to the match itself; a failed search
    // leaves it as it was.
    Position targetStart = 0;
    Position targetEnd = 0;
    StyleFonts fonts;  // the screen's
    // In pixels; zero means not measured yet. It comes from the default style's font, so dropping
    // the fonts resets it.
    int lineHeight = 0;
    // True from a press on the text until the button is released, the time during which the window
    // holds the mouse capture.
    bool dragging = false;
    // Where a source view shows the document (the X11 screen), the view
    // and the window's side of it; null where the window paints itself.
    std::unique_ptr<CodeEditSurfaceHost> host;
    // Declared after the document and the host, so it is destroyed before both: it was created
    // with references to them.
    std::unique_ptr<CodeEditSurface> surface;
    // Kept in the record rather than in a local, so a fold change made by a nested message is
    // still known when the outermost one refreshes the view.
    bool foldsChanged = false;
};

// Declared ahead because the direct entry point below calls it.
LRESULT codeEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What CE_GETDIRECTFUNCTION hands out, to be called with the pointer from CE_GETDIRECTPOINTER. It
// skips message sending but still goes through codeEditProc, so the busy count and the view's
// refresh work as for a sent message.
LRESULT codeEditDirect(void* instance, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* st = static_cast<CodeEditState*>(instance);
    if (!st || st->dead)
        return 0;
    return codeEditProc(st->hwnd, message, wParam, lParam);
}

// One UTF-8 sequence at `at`: its byte length, or 0 when the byte does not
// start a valid sequence.
int utf8Length(const std::string& t, std::size_t at) {
    // `at` may be at most the text's size; at exactly the size the string yields a zero byte and
    // the length check below answers 0.
    const auto b = static_cast<unsigned char>(t[at]);
    // The lead byte's high bits give the length: 0x41 is 1, 0xC3 (110xxxxx) is 2, 0xE2 (1110xxxx)
    // is 3. A continuation byte such as 0xA9 matches no pattern and gives 0.
    int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || at + static_cast<std::size_t>(n) > t.size())
        return 0;
    // The bytes after the lead must look like 10xxxxxx. This also keeps a sequence from running
    // over a newline into the next line.
    for (int k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(t[at + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
            return 0;
    return n;
}

// Encodes a code point up to U+FFFF in one to three bytes. For example 0xE9 becomes C3 A9 (0xE9 >>
// 6 is 3, the low six bits are 0x29), and 0x20AC becomes E2 82 AC.
std::string utf8Of(unsigned code) {
    std::string out;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | ((code >> 12) & 0x0F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

// A style's size is in points: its font's height in pixels follows the
// resolution it is made for.
HFONT fontFor(CodeDocument& doc, StyleFonts& fonts, int style) {
    // A font is made once per style and reused, so whoever changes a style's face, size or weight
    // must call dropFonts for the change to show.
    auto it = fonts.byStyle.find(style);
    if (it != fonts.byStyle.end())
        return it->second;
    const editor::StyleDefinition& s = doc.style(style);
    LOGFONT lf{};
    // Negative asks for the character height without the internal leading. Adding 36, half of 72,
    // rounds to the nearest pixel: 10 points at 96 dpi give (960 + 36) / 72 = 13, at 600 dpi 83.
    lf.lfHeight = -(s.size * fonts.dpi + 36) / 72;
    lf.lfWeight = s.bold ? 700 : 400;
    // The structure starts zeroed and the last byte is never written, so a long name is cut but
    // still ends in a zero.
    std::strncpy(lf.lfFaceName, s.font.c_str(), sizeof lf.lfFaceName - 1);
    HFONT font = CreateFontIndirect(&lf);
    fonts.byStyle[style] = font;
    return font;
}

HFONT fontFor(CodeEditState& st, int style) { return fontFor(st.doc, st.fonts, style); }

// No font in the map may be selected into a DC at this point; the measuring and drawing code
// selects the previous font back for that reason. The next fontFor makes the fonts anew.
void dropFonts(StyleFonts& fonts) {
    for (auto& f : fonts.byStyle)
        DeleteObject(f.second);
    fonts.byStyle.clear();
}

// The line height was measured with one of these fonts, so it is forgotten with them and measured
// again on the next use.
void dropFonts(CodeEditState& st) {
    dropFonts(st.fonts);
    st.lineHeight = 0;
}

// Lines share one height, the default style's, whatever styles they contain. The result is at
// least 1 because callers divide by it.
int lineHeightIn(CodeDocument& doc, StyleFonts& fonts, HDC dc) {
    HGDIOBJ old = SelectObject(dc, fontFor(doc, fonts, CE_STYLE_DEFAULT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    return std::max<int>(1, static_cast<int>(tm.tmHeight));
}

// For callers that already hold a DC; measures on the first call and answers from the record
// afterwards.
int lineHeightOf(CodeEditState& st, HDC dc) {
    if (!st.lineHeight)
        st.lineHeight = lineHeightIn(st.doc, st.fonts, dc);
    return st.lineHeight;
}

// For callers without a DC: one is borrowed from the window just when the height has not been
// measured.
int lineHeightOf(CodeEditState& st) {
    if (st.lineHeight)
        return st.lineHeight;
    HDC dc = GetDC(st.hwnd);
    const int h = lineHeightOf(st, dc);
    ReleaseDC(st.hwnd, dc);
    return h;
}

// The text starts at this x. A negative width counts as zero here, as it does in hit testing and
// painting.
int marginsWidth(CodeEditState& st) {
    int w = 0;
    for (int m = 0; m < 5; ++m)
        w += std::max(0, st.doc.margin(m).width);
    return w;
}

// The pieces of one line as drawn: each with its byte range, style and the
// text shown (tabs as spaces, bad bytes as U+FFFD).
struct DrawnPiece {
    // Byte positions in the document, `to` being one past the last byte.
    Position from, to;
    int style;
    std::string shown;
};

// Makes one piece per character, not per run of equal style, so that a position can be turned into
// an x and an x into a position by looking at piece edges alone.
std::vector<DrawnPiece> piecesOf(CodeEditState& st, int line) {
    std::vector<DrawnPiece> pieces;
    const std::string& t = st.doc.text();
    const Position start = st.doc.lineStart(line), end = st.doc.lineEnd(line);
    Position p = start;
    int column = 0;
    while (p < end) {
        const int style = st.doc.styleAt(p);
        int n = utf8Length(t, static_cast<std::size_t>(p));
        std::string shown;
        if (t[static_cast<std::size_t>(p)] == '\t') {
            // Tab stops are four columns apart: at column 5 the next is (5 / 4 + 1) * 4 = 8, so
            // three spaces are shown; at column 4 it is also 8, with four spaces. The tab stays
            // one piece of one byte.
            const int next = (column / 4 + 1) * 4;
            shown.assign(static_cast<std::size_t>(next - column), ' ');
            column = next;
            n = 1;
        } else if (n == 0) {
            // A byte that starts no valid sequence is shown alone and takes one byte, so the loop
            // moves on and the pieces cover the line without gaps.
            shown = "\xEF\xBF\xBD";
            n = 1;
            ++column;
        } else {
            shown = t.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(n));
            ++column;
        }
        pieces.push_back(DrawnPiece{p, p + n, style, shown});
        p += n;
    }
    return pieces;
}

// The x of every piece's start and of the line's end, from the text's left.
std::vector<int> piecePositions(CodeDocument& doc, StyleFonts& fonts, HDC dc, const std::vector<DrawnPiece>& pieces) {
    // Holds one entry more than there are pieces: piece i spans xs[i] to xs[i + 1], and the last
    // entry is the line's end. An empty line gives just the 0.
    std::vector<int> xs{0};
    int x = 0;
    HGDIOBJ old = nullptr;
    for (const DrawnPiece& piece : pieces) {
        HGDIOBJ prev = SelectObject(dc, fontFor(doc, fonts, piece.style));
        // The first call returns the DC's own font, later calls return ours. Keeping the first
        // lets the DC be restored, so that none of our fonts stays selected.
        if (!old)
            old = prev;
        SIZE size{};
        GetTextExtentPoint32(dc, piece.shown.c_str(), static_cast<int>(piece.shown.size()), &size);
        x += size.cx;
        xs.push_back(x);
    }
    if (old)
        SelectObject(dc, old);
    return xs;
}

// The lines shown, in order, from the first line on.
std::vector<int> shownLines(CodeEditState& st, int rows) {
    // Index in the result is the row on the screen, value is the document line. Fewer than `rows`
    // come back near the end of the text, and none when no line from the first on is visible.
    std::vector<int> out;
    for (int l = st.firstLine; l < st.doc.lineCount() && static_cast<int>(out.size()) < rows; ++l)
        if (!st.doc.lineHidden(l))
            out.push_back(l);
    return out;
}

// Counts whole rows, at least one: 250 pixels with 16-pixel lines are 15. Painting and hit testing
// ask for one more to cover the row cut off at the bottom.
int clientRows(CodeEditState& st) {
    RECT rc{};
    GetClientRect(st.hwnd, &rc);
    return std::max(1, static_cast<int>(rc.bottom - rc.top) / lineHeightOf(st));
}

void updateScrollBar(CodeEditState& st) {
    if (st.surface)
        return;  // the source view scrolls itself
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The bar counts document lines including hidden ones, the same unit as firstLine.
    si.nMax = std::max(0, st.doc.lineCount() - 1);
    si.nPage = static_cast<UINT>(clientRows(st));
    si.nPos = st.firstLine;
    SetScrollInfo(st.hwnd, SB_VERT, &si, TRUE);
}

// Callers may pass a line out of range, such as a negative one from the mouse wheel; it is clamped
// to the document. The scroll bar is updated even if the line stays the same.
void scrollTo(CodeEditState& st, int line) {
    line = std::max(0, std::min(line, st.doc.lineCount() - 1));
    if (line != st.firstLine) {
        st.firstLine = line;
        InvalidateRect(st.hwnd, nullptr, TRUE);
    }
    updateScrollBar(st);
}

void ensureCaretVisible(CodeEditState& st) {
    int line = st.doc.lineFromPosition(st.doc.caret());
    // A caret inside a contracted fold opens the folds above it.
    while (st.doc.lineHidden(line)) {
        // Walks up past expanded lines to the nearest contracted one and opens it. With nested
        // folds the caret's line may still be hidden, so the outer loop repeats until it shows.
        int header = line - 1;
        while (header >= 0 && st.doc.foldExpanded(header))
            --header;
        // No contracted line is left above, so toggling cannot help; stopping here keeps the loop
        // from running forever.
        if (header < 0)
            break;
        st.doc.toggleFold(header);
    }
    const int rows = clientRows(st);
    if (line < st.firstLine)
        scrollTo(st, line);
    else if (line >= st.firstLine + rows)
        scrollTo(st, line - rows + 1);
}

// The caller fills the fields of its notification, and the header is completed here. SendMessage
// returns after the parent has handled it, and the parent may edit the document or close the
// window meanwhile, so state read before the call may be stale after it.
void notifyParent(CodeEditState& st, CodeEditNotification& n, UINT code) {
    HWND parent = GetParent(st.hwnd);
    if (!parent)
        return;
    n.nmhdr.hwndFrom = st.hwnd;
    n.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
    n.nmhdr.code = code;
    SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(n.nmhdr.idFrom), reinterpret_cast<LPARAM>(&n));
}

void notifyCode(CodeEditState& st, UINT code) {
    CodeEditNotification n;
    notifyParent(st, n, code);
}

// WM_COMMAND in the usual form for a control: identifier in the low word, code in the high word,
// window handle in lParam.
void commandParent(CodeEditState& st, WORD code) {
    HWND parent = GetParent(st.hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(st.hwnd), code), reinterpret_cast<LPARAM>(st.hwnd));
}

// After anything that may have changed the text: the modified
// notifications, the change command, the save-point notifications.
void afterChange(CodeEditState& st) {
    // Taken into a local list before the first message goes out, because a parent's handler may
    // edit the document and reach this function again.
    const std::vector<editor::TextChange> changes = st.doc.takeChanges();
    for (const editor::TextChange& c : changes) {
        CodeEditNotification n;
        n.position = c.position;
        n.modificationType = c.insert ? CE_MOD_INSERTTEXT : CE_MOD_DELETETEXT;
        // Points into the local list, so the parent can use the text during the notification but
        // must copy it to keep it.
        n.text = c.text.c_str();
        n.length = static_cast<Position>(c.text.size());
        n.linesAdded = c.linesAdded;
        // Looked up in the text as it now stands, with the whole batch of changes applied.
        n.line = st.doc.lineFromPosition(c.position);
        notifyParent(st, n, CEN_MODIFIED);
    }
    // One command for the whole batch, after the detailed notifications.
    if (!changes.empty())
        commandParent(st, CEEN_CHANGE);
    const bool modified = st.doc.modified();
    // The new state is stored before the parent hears of it, so a message sent back from its
    // handler does not report the same change twice.
    if (modified != st.wasModified) {
        st.wasModified = modified;
        notifyCode(st, modified ? CEN_SAVEPOINTLEFT : CEN_SAVEPOINTREACHED);
    }
    if (!changes.empty()) {
        // The text may have become shorter than the scroll position: with firstLine 80 and only 10
        // lines left, the first line becomes 9.
        st.firstLine = std::min(st.firstLine, std::max(0, st.doc.lineCount() - 1));
        updateScrollBar(st);
    }
    // The repaint and CEN_UPDATEUI follow even when the text did not change, which messages such
    // as CE_SETSAVEPOINT rely on.
    InvalidateRect(st.hwnd, nullptr, TRUE);
    notifyCode(st, CEN_UPDATEUI);
}

// An edit refused while read-only is reported.
bool editAllowed(CodeEditState& st) {
    if (!st.doc.readOnly())
        return true;
    notifyCode(st, CEN_MODIFYATTEMPTRO);
    return false;
}

// With nothing selected the clipboard keeps what it has, since the function returns before
// emptying it.
void copySelection(CodeEditState& st) {
    const std::string text = st.doc.selectedText();
    if (text.empty() || !OpenClipboard(st.hwnd))
        return;
    EmptyClipboard();
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            // The clipboard takes over the block, which is why it is not freed here. It must be
            // movable and already unlocked.
            SetClipboardData(CF_TEXT, block);
        }
    }
    CloseClipboard();
}

// Answers an empty string when the clipboard cannot be opened or holds no text.
std::string clipboardText(HWND hwnd) {
    std::string text;
    if (!OpenClipboard(hwnd))
        return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        const std::size_t size = GlobalSize(block);
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            // The block can be larger than the text in it, so the zero is searched for within the
            // block's size and not beyond. The block stays the clipboard's and is unlocked, not
            // freed.
            text.assign(p, strnlen(p, size));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

// The text position under a client point; `inMargin` tells a click on
// the margins.
Position positionAt(CodeEditState& st, POINT pt, int* marginHit) {
    // Finds the row from y, the line from the row, then the character from x. The DC is needed for
    // the measuring only and is released before the answer is worked out.
    HDC dc = GetDC(st.hwnd);
    const int h = lineHeightOf(st, dc);
    const std::vector<int> lines = shownLines(st, clientRows(st) + 1);
    const int row = std::max(0, static_cast<int>(pt.y) / h);
    // A row below the last line shown is clamped to that line here and answered with the line's
    // end further down; a y above the window, as in a drag, counts as row 0.
    const int line =
        lines.empty() ? 0 : lines[static_cast<std::size_t>(std::min<int>(row, static_cast<int>(lines.size()) - 1))];
    const int left = marginsWidth(st);
    if (marginHit) {
        *marginHit = -1;
        // Walks the margins from the left, adding up widths. A margin of zero or negative width
        // cannot be hit, and -1 stays for a point on the text.
        int x = 0;
        for (int m = 0; m < 5 && pt.x < left; ++m) {
            const int w = st.doc.margin(m).width;
            if (pt.x >= x && pt.x < x + w)
                *marginHit = m;
            x += std::max(0, w);
        }
    }
    const std::vector<DrawnPiece> pieces = piecesOf(st, line);
    const std::vector<int> xs = piecePositions(st.doc, st.fonts, dc, pieces);
    ReleaseDC(st.hwnd, dc);
    if (row >= static_cast<int>(lines.size()) && !lines.empty())
        return st.doc.lineEnd(line);
    // The nearer edge of a character wins. With edges at 0, 8 and 16, x = 3 is left of the middle
    // 4 and gives the first character's start, while x = 5 gives the second's. Past the last
    // middle it is the line's end.
    const int x = static_cast<int>(pt.x) - left;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (x < (xs[i] + xs[i + 1]) / 2)
            return pieces[i].from;
    return st.doc.lineEnd(line);
}

// x and y of a position in client coordinates (the line's top).
POINT pointOf(CodeEditState& st, Position position) {
    const int line = st.doc.lineFromPosition(position);
    // Asks for all shown lines from the first on, since the position may lie far below the window;
    // y can then exceed the client height.
    const std::vector<int> lines = shownLines(st, st.doc.lineCount());
    int row = 0;
    if (line < st.firstLine) {
        // Lines above the first shown get a negative row, counted in document lines.
        row = -(st.firstLine - line);
    } else {
        const auto it = std::lower_bound(lines.begin(), lines.end(), line);
        row = static_cast<int>(it - lines.begin());
    }
    HDC dc = GetDC(st.hwnd);
    const int h = lineHeightOf(st, dc);
    const std::vector<DrawnPiece> pieces = piecesOf(st, line);
    const std::vector<int> xs = piecePositions(st.doc, st.fonts, dc, pieces);
    ReleaseDC(st.hwnd, dc);
    std::size_t i = 0;
    // Stops at the first piece starting at or after the position. At the line's end i equals the
    // number of pieces, which is still a valid index into xs.
    while (i < pieces.size() && pieces[i].from < position)
        ++i;
    return POINT{marginsWidth(st) + xs[i], row * h};
}

// The point of a position as the user sees it: the source view's own
// geometry where it shows the document (from the island, which covers the
// whole window, to the client area), the painted one otherwise.
POINT shownPointOf(CodeEditState& st, Position position) {
    POINT at{};
    if (st.surface && st.surface->pointOf(position, &at)) {
        // The client origin on the screen minus the window's corner is the frame's thickness. With
        // a 2-pixel border, x = 50 from the window's corner becomes 48 in the client area. If the
        // view cannot give the point, the painted geometry below answers.
        POINT client{0, 0};
        ClientToScreen(st.hwnd, &client);
        RECT window{};
        GetWindowRect(st.hwnd, &window);
        return POINT{at.x - (client.x - window.left), at.y - (client.y - window.top)};
    }
    return pointOf(st, position);
}

void drawMarginSymbol(HDC dc, const RECT& r, const editor::MarkerDefinition& m) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Half the box's side: a 16 by 16 cell gives 16 / 2 - 1 = 7. The box is 2 * s + 1 = 15 pixels,
    // an odd number, so the strokes have a true middle. drawFoldTree repeats this formula and must
    // stay in step.
    const int s = std::max(3, std::min<int>(r.right - r.left, r.bottom - r.top) / 2 - 1);
    const RECT box{cx - s, cy - s, cx + s + 1, cy + s + 1};
    if (m.symbol == CE_MARK_EMPTY)
        return;
    // Symbols other than the empty one share the filled box; minus and plus add strokes in the
    // foreground colour.
    HBRUSH back = CreateSolidBrush(m.back);
    FillRect(dc, &box, back);
    DeleteObject(back);
    HPEN pen = CreatePen(0, 1, m.fore);
    HGDIOBJ old = SelectObject(dc, pen);
    if (m.symbol == CE_MARK_MINUS || m.symbol == CE_MARK_PLUS) {
        // LineTo leaves out its end point, so ending at cx + s - 1 draws up to cx + s - 2 and
        // keeps the stroke the same distance from both sides.
        MoveToEx(dc, cx - s + 2, cy, nullptr);
        LineTo(dc, cx + s - 1, cy);
        if (m.symbol == CE_MARK_PLUS) {
            MoveToEx(dc, cx, cy - s + 2, nullptr);
            LineTo(dc, cx, cy + s - 1);
        }
    }
    // The pen must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The fold tree's lines in a margin cell, each in its marker's
// background colour; the symbols go on top.
void drawFoldTree(CodeEditState& st, HDC dc, const RECT& r, std::uint32_t shown) {
    // The same half-size as in drawMarginSymbol, so the tree's lines are laid out for the box that
    // is drawn over them.
    const int s = std::max(3, std::min<int>(r.right - r.left, r.bottom - r.top) / 2 - 1);
    for (const editor::FoldStroke& k : editor::foldTreeStrokes(shown, r.right - r.left, r.bottom - r.top, 2 * s + 1)) {
        // Strokes include both end points while FillRect leaves out the right and bottom edges,
        // hence the added ones.
        const RECT line{r.left + k.x0, r.top + k.y0, r.left + k.x1 + 1, r.top + k.y1 + 1};
        HBRUSH brush = CreateSolidBrush(st.doc.marker(k.marker).back);
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
}

void paint(CodeEditState& st) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(st.hwnd, &ps);
    // BeginPaint and EndPaint run in this case too: they mark the area as painted, and without
    // them WM_PAINT would keep coming.
    if (st.surface) {
        EndPaint(st.hwnd, &ps);  // the source view shows the document
        return;
    }
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const int h = lineHeightOf(st, dc);
    const editor::StyleDefinition& base = st.doc.style(CE_STYLE_DEFAULT);
    HBRUSH background = CreateSolidBrush(base.back);
    // Fills the whole client area, as WM_ERASEBKGND answers that erasing is done and leaves it to
    // this function.
    FillRect(dc, &client, background);
    DeleteObject(background);
    SetBkMode(dc, TRANSPARENT);
    const int left = marginsWidth(st);
    const std::vector<int> lines = shownLines(st, clientRows(st) + 1);
    const Position selStart = st.doc.selectionStart(), selEnd = st.doc.selectionEnd();
    HBRUSH marginBrush = CreateSolidBrush(RGB(240, 240, 240));
    HBRUSH selectionBrush = CreateSolidBrush(RGB(192, 192, 192));
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const int line = lines[row];
        const int y = static_cast<int>(row) * h;
        // Margins.
        int x = 0;
        for (int m = 0; m < 5; ++m) {
            const editor::MarginDefinition& margin = st.doc.margin(m);
            if (margin.width <= 0)
                continue;
            const RECT r{x, y, x + margin.width, y + h};
            FillRect(dc, &r, marginBrush);
            if (margin.type == CE_MARGIN_NUMBER) {
                // Lines count from zero inside the document and from one in the margin.
                const std::string number = std::to_string(line + 1);
                HGDIOBJ old = SelectObject(dc, fontFor(st, CE_STYLE_DEFAULT));
                SetTextColor(dc, RGB(96, 96, 96));
                TextOut(dc, x + 2, y, number.c_str(), static_cast<int>(number.size()));
                SelectObject(dc, old);
            } else {
                // Joins the markers set by messages with those derived from the folds, and keeps
                // the ones this margin's mask lets through.
                const std::uint32_t shown =
                    (st.doc.markers(line) | editor::foldTreeMarkers(st.doc, line)) & margin.mask;
                drawFoldTree(st, dc, r, shown);
                // One symbol per cell, the highest marker number winning: with 2 and 5 set, 5 is
                // drawn. The fold tree's line markers are left out because drawFoldTree has
                // already drawn them.
                for (int k = 31; k >= 0; --k)
                    if ((shown & ~editor::kFoldLineMarkers) & (1u << k)) {
                        drawMarginSymbol(dc, r, st.doc.marker(k));
                        break;
                    }
            }
            x += margin.width;
        }
        // Text, piece by piece in its style's colours.
        const std::vector<DrawnPiece> pieces = piecesOf(st, line);
        const std::vector<int> xs = piecePositions(st.doc, st.fonts, dc, pieces);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const DrawnPiece& piece = pieces[i];
            const editor::StyleDefinition& s = st.doc.style(piece.style);
            const RECT cell{left + xs[i], y, left + xs[i + 1], y + h};
            // A character is highlighted when it lies wholly inside the selection; the last test
            // keeps an empty selection from matching.
            const bool selected =
                !st.selectionHidden && piece.from >= selStart && piece.to <= selEnd && selStart < selEnd;
            if (selected) {
                FillRect(dc, &cell, selectionBrush);
            } else if (s.back != base.back) {
                // Reached just for a background that differs from the default one, which already
                // covers the whole client area.
                HBRUSH b = CreateSolidBrush(s.back);
                FillRect(dc, &cell, b);
                DeleteObject(b);
            }
            HGDIOBJ old = SelectObject(dc, fontFor(st, piece.style));
            SetTextColor(dc, s.fore);
            TextOut(dc, left + xs[i], y, piece.shown.c_str(), static_cast<int>(piece.shown.size()));
            SelectObject(dc, old);
        }
        // The caret.
        if (st.focused && st.doc.lineFromPosition(st.doc.caret()) == line) {
            // Found as in pointOf: the left edge of the first piece at or after the caret, or the
            // line's end when no piece follows. The caret is a filled strip one pixel wide, drawn
            // over the text.
            std::size_t i = 0;
            while (i < pieces.size() && pieces[i].from < st.doc.caret())
                ++i;
            const RECT caret{left + xs[i], y, left + xs[i] + 1, y + h};
            HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
            FillRect(dc, &caret, black);
            DeleteObject(black);
        }
    }
    DeleteObject(marginBrush);
    DeleteObject(selectionBrush);
    EndPaint(st.hwnd, &ps);
}

// Moves the caret, extending the selection with Shift.
void moveCaret(CodeEditState& st, Position to, bool extend) {
    // Extending keeps the anchor and moves the caret alone; otherwise both land on `to` and the
    // selection is empty.
    st.doc.setSelection(extend ? st.doc.anchor() : to, to);
    ensureCaretVisible(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    notifyCode(st, CEN_UPDATEUI);
}

void typeText(CodeEditState& st, const std::string& text) {
    if (!editAllowed(st))
        return;
    st.doc.beginTyping();
    st.doc.replaceSelection(text);
    st.doc.beginTyping();
    // Scrolling and opening folds come before afterChange, so the parent is notified with the
    // caret's line already in view.
    ensureCaretVisible(st);
    afterChange(st);
    CodeEditNotification n;
    // For a character of several bytes this is the lead byte alone: an é is reported as 0xC3. It
    // goes out after the modified and change notifications.
    n.ch = static_cast<unsigned char>(text[0]);
    notifyParent(st, n, CEN_CHARADDED);
}

Position lineMove(CodeEditState& st, int lines) {
    const Position caret = st.doc.caret();
    const int line = st.doc.lineFromPosition(caret);
    // Counted in bytes from the line's start; on a shorter line the caret stops at that line's
    // end.
    const Position column = caret - st.doc.lineStart(line);
    int target = line;
    for (int step = lines > 0 ? 1 : -1, left = std::abs(lines); left > 0;) {
        const int next = target + step;
        if (next < 0 || next >= st.doc.lineCount())
            break;
        target = next;
        if (!st.doc.lineHidden(target))
            --left;
    }
    return std::min(st.doc.lineStart(target) + column, st.doc.lineEnd(target));
}

// Answers whether the key was used; the caller passes the others to the default procedure. A
// negative GetKeyState means the key is held down.
bool keyDown(CodeEditState& st, WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const Position caret = st.doc.caret();
    const int line = st.doc.lineFromPosition(caret);
    switch (static_cast<int>(key)) {
    case VK_LEFT:
        // Without Shift, an arrow key on a selection drops it and puts the caret at the edge on
        // that side; the caret moves by itself when nothing is selected or Shift extends.
        moveCaret(st,
                  !shift && st.doc.selectionStart() < st.doc.selectionEnd() ? st.doc.selectionStart()
                                                                            : std::max<Position>(0, caret - 1),
                  shift);
        return true;
    case VK_RIGHT:
        moveCaret(st,
                  !shift && st.doc.selectionStart() < st.doc.selectionEnd() ? st.doc.selectionEnd()
                                                                            : std::min(st.doc.length(), caret + 1),
                  shift);
        return true;
    case VK_UP: moveCaret(st, lineMove(st, -1), shift); return true;
    case VK_DOWN: moveCaret(st, lineMove(st, 1), shift); return true;
    // A page is the number of whole rows that fit, at least one.
    case VK_PRIOR: moveCaret(st, lineMove(st, -clientRows(st)), shift); return true;
    case VK_NEXT: moveCaret(st, lineMove(st, clientRows(st)), shift); return true;
    case VK_HOME: moveCaret(st, control ? 0 : st.doc.lineStart(line), shift); return true;
    case VK_END: moveCaret(st, control ? st.doc.length() : st.doc.lineEnd(line), shift); return true;
    case VK_DELETE:
        // A refused key still counts as used, and the parent has been told of the attempt.
        if (!editAllowed(st))
            return true;
        // Without a selection the whole UTF-8 character after the caret goes. A byte that starts
        // no valid sequence has length 0 and is removed alone.
        if (st.doc.selectionStart() < st.doc.selectionEnd())
            st.doc.replaceSelection(std::string());
        else if (caret < st.doc.length())
            st.doc.deleteRange(caret, caret + std::max(1, utf8Length(st.doc.text(), static_cast<std::size_t>(caret))));
        afterChange(st);
        return true;
    case VK_BACK:
        if (!editAllowed(st))
            return true;
        if (st.doc.selectionStart() < st.doc.selectionEnd()) {
            st.doc.replaceSelection(std::string());
        } else if (caret > 0) {
            // Steps back over continuation bytes to the character's first byte. After é (C3 A9)
            // with the caret at 2, `from` goes from 1 to 0 and both bytes are deleted.
            Position from = caret - 1;
            while (from > 0 &&
                   (static_cast<unsigned char>(st.doc.text()[static_cast<std::size_t>(from)]) & 0xC0) == 0x80)
                --from;
            st.doc.deleteRange(from, caret);
        }
        ensureCaretVisible(st);
        afterChange(st);
        return true;
    default: return false;
    }
}

// The window's side of its source view: what the user did there is told
// to the parent as the window's own keys and clicks would be.
class SurfaceHost final : public CodeEditSurfaceHost {
public:
    explicit SurfaceHost(CodeEditState& st) : st_(st) {}
    void userEdited(int typed) override {
        // Counted like a message in codeEditProc, because this call comes from the view and not
        // through the window procedure, and the parent may close the window while it is notified.
        ++st_.busy;
        afterChange(st_);
        if (typed && !st_.dead) {
            CodeEditNotification n;
            n.ch = typed;
            notifyParent(st_, n, CEN_CHARADDED);
        }
        // The record owns this host, so the delete ends this object as well; nothing may use a
        // member after it.
        if (--st_.busy == 0 && st_.dead)
            delete &st_;  // the parent closed the window meanwhile
    }
    void selectionMoved() override { notifyCode(st_, CEN_UPDATEUI); }
    void marginClicked(int margin, int line, bool shift) override {
        // Margins are numbered 0 to 4, and a click on one that is not sensitive is dropped without
        // a notification, as in onButtonDown.
        if (margin < 0 || margin >= 5 || !st_.doc.margin(margin).sensitive)
            return;
        CodeEditNotification n;
        n.position = st_.doc.lineStart(line);
        n.margin = margin;
        n.modifiers = shift ? 1 : 0;
        notifyParent(st_, n, CEN_MARGINCLICK);
    }
    // Called for the notification it sends while the document is read-only; its answer is not
    // needed.
    void readOnlyAttempt() override { editAllowed(st_); }

private:
    CodeEditState& st_;
};

// After an edit: the parent's notifications and the repaint. Answers
// whether the text changed.
LRESULT edited(CodeEditState& st, bool changed) {
    // Messages that leave the text alone but can change the modified state, such as
    // CE_SETSAVEPOINT, come here with `changed` false to have that state reported.
    afterChange(st);
    return changed;
}

void redraw(CodeEditState& st) { InvalidateRect(st.hwnd, nullptr, TRUE); }

// --- Window messages ---

void onCreate(CodeEditState& st) {
    // The host has to exist first, as the surface is given a reference to it. A null surface means
    // the window paints itself, and the code tests for that throughout.
    st.host = std::make_unique<SurfaceHost>(st);
    st.surface = createCodeEditSurface(st.hwnd, st.doc, *st.host);
}

void onSetFocus(CodeEditState& st) {
    if (st.surface)
        st.surface->focus();
    st.focused = true;
    redraw(st);
    commandParent(st, CEEN_SETFOCUS);
}

void onKillFocus(CodeEditState& st) {
    st.focused = false;
    // Typing that resumes after the focus was away does not continue the earlier run.
    st.doc.endTyping();
    redraw(st);
    commandParent(st, CEEN_KILLFOCUS);
}

void onChar(CodeEditState& st, WPARAM wParam) {
    const auto c = static_cast<unsigned>(wParam);
    // With Control held, letters also arrive as characters, Ctrl+C as 3 for instance; commandKey
    // has already acted on the key.
    if (GetKeyState(VK_CONTROL) < 0 && c < 0x20)
        return;  // control characters of shortcuts
    // Enter is stored as one newline whichever character arrives. Other control characters, like
    // backspace (8), match neither branch, since keyDown handles that key.
    if (c == '\r' || c == '\n')
        typeText(st, "\n");
    else if (c == '\t' || c >= 0x20)
        typeText(st, c == 0x7f ? std::string() : utf8Of(c));
}

// A press on a margin tells the parent when the margin is sensitive; on
// the text it places the caret and starts selecting.
void onButtonDown(CodeEditState& st, WPARAM wParam, LPARAM lParam) {
    SetFocus(st.hwnd);
    // The halves are signed: 0xFFFB is -5. Points left of or above the window occur while the
    // mouse is captured.
    const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    int margin = -1;
    const Position p = positionAt(st, pt, &margin);
    // A press on a margin leaves the caret where it is and starts no drag, whether or not the
    // parent is told.
    if (margin >= 0) {
        if (st.doc.margin(margin).sensitive) {
            CodeEditNotification n;
            n.position = st.doc.lineStart(st.doc.lineFromPosition(p));
            n.margin = margin;
            n.modifiers = (wParam & MK_SHIFT) ? 1 : 0;
            notifyParent(st, n, CEN_MARGINCLICK);
        }
        return;
    }
    moveCaret(st, p, (wParam & MK_SHIFT) != 0);
    st.dragging = true;
    // With the capture, moves and the release keep arriving when the pointer leaves the window.
    SetCapture(st.hwnd);
}

void onMouseMove(CodeEditState& st, LPARAM lParam) {
    if (st.dragging) {
        const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // Extends from the anchor set by the press, so dragging back across it turns the selection
        // around.
        moveCaret(st, positionAt(st, pt, nullptr), true);
    }
}

void onButtonUp(CodeEditState& st) {
    if (st.dragging) {
        st.dragging = false;
        ReleaseCapture();
    }
}

void onDoubleClick(CodeEditState& st) {
    CodeEditNotification n;
    // Reports the caret's position rather than the pointer's; a press on the text has put the
    // caret there beforehand.
    n.position = st.doc.caret();
    n.line = st.doc.lineFromPosition(n.position);
    notifyParent(st, n, CEN_DOUBLECLICK);
}

void onMouseWheel(CodeEditState& st, WPARAM wParam) {
    // One wheel notch is 120, which gives three lines: from firstLine 10 it goes to 7 when the
    // wheel turns away from the user. scrollTo clamps the result.
    const int delta = static_cast<short>(HIWORD(wParam));
    scrollTo(st, st.firstLine - delta / 40);
}

// By lines, until the last line is the first shown.
void onVScroll(CodeEditState& st, WPARAM wParam) {
    const ScrollSteps steps{st.firstLine, 1, clientRows(st), 0, st.doc.lineCount() - 1};
    // An empty answer means there is nothing to scroll to for this request.
    if (const std::optional<int> to = scrollTarget(LOWORD(wParam), HIWORD(wParam), steps))
        scrollTo(st, *to);
}

// --- The text, the selection, the clipboard, searching ---
//
// Each edit is refused (and reported) while the document is read-only.

LRESULT addText(CodeEditState& st, WPARAM length, const char* text) {
    if (!editAllowed(st) || !text)
        return 0;
    // The length comes with the message, so the text needs no terminating zero and may contain
    // zero bytes.
    st.doc.insertText(st.doc.caret(), std::string(text, static_cast<std::size_t>(length)));
    st.doc.setSelection(st.doc.caret(), st.doc.caret());
    return edited(st, true);
}

LRESULT clearAll(CodeEditState& st) {
    if (!editAllowed(st))
        return 0;
    st.doc.setText(std::string());
    return edited(st, true);
}

void undoOrRedo(CodeEditState& st, bool redo) {
    // The parent is notified if the document really undid or redid something; with nothing to undo
    // the call has no effect.
    if (editAllowed(st) && (redo ? st.doc.redo() : st.doc.undo()))
        edited(st, true);
}

void selectAll(CodeEditState& st) {
    // moveCaret brings the end of the text into view but leaves an empty selection, so the full
    // range is set after it.
    moveCaret(st, st.doc.length(), false);
    st.doc.setSelection(0, st.doc.length());
}

void setSelection(CodeEditState& st, Position anchor, Position caret) {
    // The order matters: moveCaret scrolls to the caret and collapses the selection, and the
    // anchor is put in place afterwards.
    moveCaret(st, caret, false);
    st.doc.setSelection(anchor, caret);
    redraw(st);
}

// The range found goes back in the request; answers its start, or -1.
Position findText(CodeEditState& st, WPARAM flags, CodeEditFindText* ft) {
    if (!ft || !ft->lpstrText)
        return -1;
    Position end = -1;
    const Position found = st.doc.find(ft->lpstrText, static_cast<int>(flags), ft->chrg.cpMin, ft->chrg.cpMax, &end);
    if (found >= 0)
        ft->chrgText = CodeEditCharRange{found, end};
    return found;
}

// Copies the selection and a terminating zero where there is a buffer;
// answers the size that needs.
LRESULT getSelText(CodeEditState& st, char* out) {
    // Callers can ask with a null buffer first and then allocate: a selection of "abc" answers 4,
    // the zero included.
    const std::string selected = st.doc.selectedText();
    if (out)
        std::memcpy(out, selected.c_str(), selected.size() + 1);
    return static_cast<LRESULT>(selected.size()) + 1;
}

// A range ending below zero ends at the end of the text.
LRESULT getTextRange(CodeEditState& st, CodeEditTextRange* tr) {
    if (!tr || !tr->lpstrText)
        return 0;
    const std::string part = st.doc.range(tr->chrg.cpMin, tr->chrg.cpMax < 0 ? st.doc.length() : tr->chrg.cpMax);
    // The buffer must have room for the range and a zero, though the answer counts the text alone,
    // unlike getSelText.
    std::memcpy(tr->lpstrText, part.c_str(), part.size() + 1);
    return static_cast<LRESULT>(part.size());
}

LRESULT replaceSel(CodeEditState& st, const char* text) {
    if (!editAllowed(st) || !text)
        return 0;
    // Ends the typing run on both sides, so text inserted by a message stays apart from what the
    // user types before and after it.
    st.doc.endTyping();
    st.doc.replaceSelection(text);
    st.doc.endTyping();
    ensureCaretVisible(st);
    return edited(st, true);
}

LRESULT cut(CodeEditState& st) {
    if (!editAllowed(st))
        return 0;
    // Copied before the removal, as the text is read from the selection. With nothing selected,
    // neither the clipboard nor the document changes.
    copySelection(st);
    st.doc.replaceSelection(std::string());
    return edited(st, true);
}

LRESULT paste(CodeEditState& st) {
    if (!editAllowed(st))
        return 0;
    const std::string pasted = clipboardText(st.hwnd);
    st.doc.endTyping();
    st.doc.replaceSelection(pasted);
    ensureCaretVisible(st);
    return edited(st, true);
}

// Ctrl+A, C, X, V, Z (with Shift: redo) and Y act on the text here, as in
// any text box: the frame leaves a focused text box the keys that edit it.
bool commandKey(CodeEditState& st, WPARAM key) {
    // Control together with Alt is left alone, because many keyboard layouts type characters with
    // that combination (AltGr).
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return false;
    switch (static_cast<int>(key)) {
    case 'A': selectAll(st); break;
    case 'C': copySelection(st); break;
    case 'X': cut(st); break;
    case 'V': paste(st); break;
    case 'Z': undoOrRedo(st, GetKeyState(VK_SHIFT) < 0); break;
    case 'Y': undoOrRedo(st, true); break;
    default: return false;
    }
    redraw(st);
    notifyCode(st, CEN_UPDATEUI);
    // codeEditProc refreshes the view for a range of message numbers that WM_KEYDOWN is not in, so
    // the commands do it here. The dead check is needed as the parent may have closed the window
    // during a notification.
    if (st.surface && !st.dead)
        st.surface->refresh(false);
    return true;
}

// The selection, or else the byte after the caret.
LRESULT clear(CodeEditState& st) {
    if (!editAllowed(st))
        return 0;
    if (st.doc.selectionStart() < st.doc.selectionEnd())
        st.doc.replaceSelection(std::string());
    else
        st.doc.deleteRange(st.doc.caret(), st.doc.caret() + 1);
    return edited(st, true);
}

LRESULT setText(CodeEditState& st, const char* text) {
    if (!editAllowed(st))
        return 0;
    // A null pointer is taken as an empty text.
    st.doc.setText(text ? text : "");
    // Back to the top before edited, which sets the scroll bar from this value.
    st.firstLine = 0;
    return edited(st, true);
}

// Copies at most size - 1 bytes and a zero; without a buffer answers the
// text's length.
LRESULT getText(CodeEditState& st, WPARAM size, char* out) {
    if (!out || size == 0)
        return st.doc.length();
    // With size 5 and an eight-byte text, four bytes and a zero are written and 4 is answered. The
    // cut is made by bytes.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size) - 1, st.doc.text().size());
    std::memcpy(out, st.doc.text().data(), n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

void targetFromSelection(CodeEditState& st) {
    st.targetStart = st.doc.selectionStart();
    st.targetEnd = st.doc.selectionEnd();
}

// A match becomes the target; answers its start, or -1.
Position searchInTarget(CodeEditState& st, WPARAM length, const char* text) {
    if (!text)
        return -1;
    Position end = -1;
    // Built from the length in the message, so the text searched for needs no terminating zero.
    const std::string what(text, static_cast<std::size_t>(length));
    const Position found = st.doc.find(what, st.searchFlags, st.targetStart, st.targetEnd, &end);
    if (found >= 0) {
        st.targetStart = found;
        st.targetEnd = end;
    }
    return found;
}

// Lays the range out in the request's rectangle line by line, drawing
// into its DC when `draw`; answers where the next page starts. The text
// keeps its point sizes on the target: its fonts and lines are measured at
// the target's resolution (a printer's is several times the screen's).
Position formatRange(CodeEditState& st, bool draw, CodeEditRangeToFormat* fr) {
    if (!fr || !fr->hdc)
        return 0;
    CodeDocument& doc = st.doc;
    // A negative end means the whole rest of the text, and an end past the text is brought back to
    // it.
    const Position end = std::min(fr->chrg.cpMax < 0 ? doc.length() : fr->chrg.cpMax, doc.length());
    Position p = std::max<Position>(0, fr->chrg.cpMin);
    // Measuring uses the target device when one is given while drawing goes to hdc, so line breaks
    // and positions follow the target.
    HDC measure = fr->hdcTarget ? fr->hdcTarget : fr->hdc;
    // A set of its own, so the screen's cached fonts keep their resolution. It has to be dropped
    // before returning.
    StyleFonts fonts;
    fonts.dpi = std::max(1, GetDeviceCaps(measure, LOGPIXELSY));
    const int h = lineHeightIn(doc, fonts, measure);
    int y = fr->rc.top;
    // Takes whole lines only: from 100 to 1000 with 200-pixel lines, rows start at 100, 300, 500
    // and 700, and a fifth would end at 1100. Lines hidden by folds are laid out like the others.
    while (p < end && y + h <= fr->rc.bottom) {
        const int line = doc.lineFromPosition(p);
        const Position lineEnd = std::min(doc.lineEnd(line), end);
        if (draw) {
            const std::vector<DrawnPiece> pieces = piecesOf(st, line);
            const std::vector<int> xs = piecePositions(doc, fonts, measure, pieces);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // Pieces outside the range are skipped but were measured, so a range starting in
                // the middle of a line is drawn at its place in that line.
                if (pieces[i].from < p || pieces[i].from >= lineEnd)
                    continue;
                const editor::StyleDefinition& s = doc.style(pieces[i].style);
                HGDIOBJ old = SelectObject(fr->hdc, fontFor(doc, fonts, pieces[i].style));
                SetTextColor(fr->hdc, s.fore);
                SetBkMode(fr->hdc, TRANSPARENT);
                TextOut(fr->hdc, fr->rc.left + xs[i], y, pieces[i].shown.c_str(),
                        static_cast<int>(pieces[i].shown.size()));
                SelectObject(fr->hdc, old);
            }
        }
        y += h;
        // After the last line the position becomes the text's length, which ends the loop.
        p = line + 1 < doc.lineCount() ? doc.lineStart(line + 1) : doc.length();
    }
    dropFonts(fonts);
    // The position jumps to the next line's start, which can pass the range's end: with an end of
    // 15 in a line whose successor starts at 21, the answer is 15.
    return std::min(p, end);
}

// --- Markers, styles, margins, folds, the lexer ---

// Answers the marker's handle (the line's number plus one), or -1.
LRESULT addMarker(CodeEditState& st, WPARAM line, LPARAM marker) {
    if (!st.doc.addMarker(static_cast<int>(line), static_cast<int>(marker)))
        return -1;
    redraw(st);
    return static_cast<LRESULT>(line) + 1;
}

void clearStyles(CodeEditState& st) {
    st.doc.clearAllStyles();
    // The cached fonts were made from the old definitions and would go on being used.
    dropFonts(st);
    redraw(st);
}

void setStyleFont(CodeEditState& st, int style, const char* font) {
    // A null name keeps the current face.
    if (font)
        st.doc.style(style).font = font;
    dropFonts(st);
}

void setProperty(CodeEditState& st, WPARAM name, LPARAM value) {
    // Both are pointers to zero-terminated strings, and the message is ignored when either is
    // null.
    if (name && value)
        st.doc.setProperty(reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(value));
}

void setKeywords(CodeEditState& st, int set, const char* words) {
    if (words)
        st.doc.setKeywords(set, words);
    redraw(st);
}

// One line a message; the rest go to the default procedure.
LRESULT handleLookMessage(CodeEditState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    CodeDocument& doc = st.doc;
    const int n = static_cast<int>(wParam);  // a marker's, style's, margin's or line's number
    const int value = static_cast<int>(lParam);
    const auto bits = static_cast<std::uint32_t>(lParam);  // a colour or a mask of markers
    switch (message) {
    case CE_MARKERDEFINE:
        doc.marker(n).symbol = value;
        redraw(st);
        return 0;
    case CE_MARKERSETFORE: doc.marker(n).fore = bits; return 0;
    case CE_MARKERSETBACK: doc.marker(n).back = bits; return 0;
    case CE_MARKERADD: return addMarker(st, wParam, lParam);
    case CE_MARKERDELETE:
        doc.deleteMarker(n, value);
        redraw(st);
        return 0;
    case CE_MARKERGET: return static_cast<LRESULT>(doc.markers(n));
    case CE_MARKERNEXT: return doc.nextMarker(n, bits);
    case CE_MARKERPREVIOUS: return doc.previousMarker(n, bits);
    case CE_STYLECLEARALL: clearStyles(st); return 0;
    case CE_STYLESETFORE:
        doc.style(n).fore = bits;
        redraw(st);
        return 0;
    case CE_STYLESETBACK:
        doc.style(n).back = bits;
        redraw(st);
        return 0;
    // Weight, size and face are built into the cached fonts, so these messages drop them; the
    // colours are read from the style at each paint and need a redraw alone.
    case CE_STYLESETBOLD:
        doc.style(n).bold = lParam != 0;
        dropFonts(st);
        return 0;
    case CE_STYLESETSIZE:
        // At least one point, because a size of 0 would give a font height of 0, which asks the
        // system for its default height.
        doc.style(n).size = std::clamp(value, 1, 200);
        dropFonts(st);
        return 0;
    case CE_STYLESETFONT: setStyleFont(st, n, reinterpret_cast<const char*>(lParam)); return 0;
    case CE_HIDESELECTION:
        st.selectionHidden = wParam != 0;
        redraw(st);
        return 0;
    case CE_GETFOLDLEVEL: return doc.foldLevel(n);
    case CE_GETFOLDEXPANDED: return doc.foldExpanded(n);
    case CE_TOGGLEFOLD:
        doc.toggleFold(n);
        redraw(st);
        return 0;
    case CE_SETMARGINTYPEN:
        doc.margin(n).type = value;
        redraw(st);
        return 0;
    case CE_GETMARGINTYPEN: return doc.margin(n).type;
    case CE_SETMARGINWIDTHN:
        // A width outside 0 to 4096 is stored clamped, and CE_GETMARGINWIDTHN answers the stored
        // value.
        doc.margin(n).width = std::clamp(value, 0, 4096);
        redraw(st);
        return 0;
    case CE_GETMARGINWIDTHN: return doc.margin(n).width;
    case CE_SETMARGINMASKN:
        doc.margin(n).mask = bits;
        redraw(st);
        return 0;
    case CE_GETMARGINMASKN: return static_cast<LRESULT>(doc.margin(n).mask);
    case CE_SETMARGINSENSITIVEN: doc.margin(n).sensitive = lParam != 0; return 0;
    case CE_GETMARGINSENSITIVEN: return doc.margin(n).sensitive;
    case CE_SETLEXER:
        doc.setLexer(n);
        redraw(st);
        return 0;
    case CE_SETPROPERTY: setProperty(st, wParam, lParam); return 0;
    case CE_SETKEYWORDS: setKeywords(st, n, reinterpret_cast<const char*>(lParam)); return 0;
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

// One line a message; markers, styles and the rest go to handleLookMessage.
LRESULT handleTextMessage(CodeEditState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    CodeDocument& doc = st.doc;
    // This and the next line are two readings of the raw parameters; each is meaningful just for
    // the messages whose cases use it.
    const auto at = static_cast<Position>(wParam);
    const auto text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case CE_ADDTEXT: return addText(st, wParam, text);
    case CE_CLEARALL: return clearAll(st);
    case CE_GETLENGTH: return doc.length();
    case CE_GETTEXTLENGTH: return doc.length();
    case CE_GETCURRENTPOS: return doc.caret();
    case CE_GETSTYLEAT: return doc.styleAt(at);
    case CE_REDO: undoOrRedo(st, true); return 0;
    case CE_UNDO: undoOrRedo(st, false); return 0;
    // False while read-only, in keeping with undoOrRedo, which refuses then.
    case CE_CANREDO: return doc.canRedo() && !doc.readOnly();
    case CE_CANUNDO: return doc.canUndo() && !doc.readOnly();
    case CE_SETUNDOCOLLECTION: doc.setUndoCollection(wParam != 0); return 0;
    case CE_EMPTYUNDOBUFFER: doc.emptyUndo(); return edited(st, false);
    case CE_SELECTALL: selectAll(st); return 0;
    case CE_SETSAVEPOINT: doc.setSavePoint(); return edited(st, false);
    case CE_GETMODIFY: return doc.modified();
    case CE_GOTOLINE: moveCaret(st, doc.lineStart(static_cast<int>(wParam)), false); return 0;
    case CE_GOTOPOS: moveCaret(st, at, false); return 0;
    case CE_GETCOLUMN: return doc.column(at);
    case CE_GETSELECTIONSTART: return doc.selectionStart();
    case CE_GETSELECTIONEND: return doc.selectionEnd();
    case CE_FINDTEXT: return findText(st, wParam, reinterpret_cast<CodeEditFindText*>(lParam));
    case CE_SETSEL: setSelection(st, at, static_cast<Position>(lParam)); return 0;
    case CE_GETSELTEXT: return getSelText(st, reinterpret_cast<char*>(lParam));
    case CE_GETTEXTRANGE: return getTextRange(st, reinterpret_cast<CodeEditTextRange*>(lParam));
    // Here and in the next case the position comes in lParam, not in wParam as for the other
    // position messages.
    case CE_POINTXFROMPOSITION: return shownPointOf(st, static_cast<Position>(lParam)).x;
    case CE_POINTYFROMPOSITION: return shownPointOf(st, static_cast<Position>(lParam)).y;
    case CE_LINEFROMPOSITION: return doc.lineFromPosition(at);
    case CE_REPLACESEL: return replaceSel(st, text);
    case CE_SETREADONLY: doc.setReadOnly(wParam != 0); return 0;
    case CE_GETREADONLY: return doc.readOnly();
    case CE_CANPASTE: return !doc.readOnly() && IsClipboardFormatAvailable(CF_TEXT);
    case CE_CUT: return cut(st);
    case CE_COPY: copySelection(st); return 0;
    case CE_PASTE: return paste(st);
    case CE_CLEAR: return clear(st);
    case CE_SETTEXT: return setText(st, text);
    case CE_GETTEXT: return getText(st, wParam, reinterpret_cast<char*>(lParam));
    case CE_GETDIRECTFUNCTION: return reinterpret_cast<LRESULT>(&codeEditDirect);
    // The record's address, of use with the direct function as long as the window exists.
    case CE_GETDIRECTPOINTER: return reinterpret_cast<LRESULT>(&st);
    case CE_GETOVERTYPE: return 0;
    case CE_GETTARGETSTART: return st.targetStart;
    case CE_GETTARGETEND: return st.targetEnd;
    case CE_TARGETFROMSELECTION: targetFromSelection(st); return 0;
    case CE_SETSEARCHFLAGS: st.searchFlags = static_cast<int>(wParam); return 0;
    case CE_SEARCHINTARGET: return searchInTarget(st, wParam, text);
    case CE_FORMATRANGE: return formatRange(st, wParam != 0, reinterpret_cast<CodeEditRangeToFormat*>(lParam));
    // Call tips, completion lists and dwelling are not shown: accepted, and
    // none is ever active.
    case CE_CALLTIPSHOW:
    case CE_CALLTIPCANCEL:
    case CE_AUTOCSHOW:
    case CE_AUTOCSETSEPARATOR:
    case CE_SETMOUSEDWELLTIME:
    case CE_CANCEL:
    case CE_CALLTIPACTIVE: return 0;
    default: return handleLookMessage(st, message, wParam, lParam);
    }
}

// One line a message; the editor's own go to handleTextMessage. A case
// that breaks out of the switch has the default procedure hear the message.
LRESULT handleMessage(CodeEditState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: onCreate(st); return 0;
    // The view goes while its window still exists; the record stays until WM_NCDESTROY, and
    // messages in between find no surface.
    case WM_DESTROY: st.surface.reset(); return 0;
    case WM_PAINT: paint(st); return 0;
    // Tells the system the background is done, since paint fills it; erasing first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: updateScrollBar(st); return 0;
    // In a dialog, keys such as Tab, Enter and the arrows would otherwise be taken for moving
    // between controls.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_SETFOCUS: onSetFocus(st); return 0;
    case WM_KILLFOCUS: onKillFocus(st); return 0;
    // With a source view, the keys that reach the window are the ones the
    // view did not take and input the program injected: both go through
    // the document, and the view follows it.
    case WM_KEYDOWN:
        // Control shortcuts are tried before the plain editing keys; a key neither uses goes to
        // the default procedure.
        if (commandKey(st, wParam) || keyDown(st, wParam))
            return 0;
        break;
    case WM_CHAR: onChar(st, wParam); return 0;
    case WM_LBUTTONDOWN: onButtonDown(st, wParam, lParam); return 0;
    case WM_MOUSEMOVE: onMouseMove(st, lParam); return 0;
    case WM_LBUTTONUP: onButtonUp(st); return 0;
    case WM_LBUTTONDBLCLK: onDoubleClick(st); return 0;
    case WM_MOUSEWHEEL: onMouseWheel(st, wParam); return 0;
    case WM_VSCROLL: onVScroll(st, wParam); return 0;
    default: return handleTextMessage(st, message, wParam, lParam);
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

LRESULT codeEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The record is made here, early enough to exist when WM_CREATE needs it. Messages that
        // arrive before it find no record and take the default path below.
        auto* st = new CodeEditState;
        st->hwnd = hwnd;
        attachRecord(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto* st = controlRecord<CodeEditState>(hwnd);
    if (!st)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Fonts are deleted while the record can still be used; nothing touches `st` after
        // releaseRecord.
        dropFonts(*st);
        releaseRecord(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // A handler can notify the parent, which may send this window further messages or destroy it.
    // The count tells the outermost call from nested ones and puts off the delete.
    ++st->busy;
    const LRESULT result = handleMessage(*st, message, wParam, lParam);
    if (message == CE_TOGGLEFOLD || message == CE_SETPROPERTY || message == CE_SETLEXER || message == CE_SETKEYWORDS)
        st->foldsChanged = true;
    // The source view follows the document once the outermost message
    // is done with it.
    if (st->busy == 1 && st->surface && !st->dead && message >= 2000 && message < 5000) {
        // A message sent by the parent from inside a notification runs with busy at 2 or more and
        // skips this, so the view is not refreshed in the middle of an outer change.
        st->surface->refresh(st->foldsChanged);
        st->foldsChanged = false;
    }
    // The last use of the record; the result was saved in a local, so it can still be returned.
    if (--st->busy == 0 && st->dead)
        delete st;
    return result;
}

}  // namespace

// Has to run before the first editor window is created, as windows are created by class name. The
// class gets the text cursor.
void RegisterCodeEditClass() { registerControlClass(kCodeEditClass, codeEditProc, IDC_IBEAM); }

editor::CodeDocument* codeEditDocument(HWND hwnd) {
    char name[64] = {};
    // The class name is checked first because controlRecord is told the record's type and a window
    // of another class would hold something else.
    if (!hwnd || !GetClassName(hwnd, name, sizeof name) || std::strcmp(name, kCodeEditClass) != 0)
        return nullptr;
    auto* st = controlRecord<CodeEditState>(hwnd);
    // The document belongs to the window, so the pointer must not be kept past the window's life;
    // null is answered once the record is marked dead.
    return st && !st->dead ? &st->doc : nullptr;
}

bool codeEditShownText(HWND hwnd, std::string* out) {
    // Passing this check means the record exists and is not dead, so it is used below without
    // another test.
    if (!codeEditDocument(hwnd))
        return false;
    auto* st = controlRecord<CodeEditState>(hwnd);
    // False also tells a caller that the window paints itself; `out` may be null when that is the
    // whole question.
    if (!st->surface)
        return false;
    if (out)
        *out = st->surface->shownText();
    return true;
}

void CodeEditBeep(UINT type) {
    // Counted whether or not a sound can be heard, so the count shows that a beep was asked for.
    ++g_codeEditBeeps;
    MessageBeep(type);
}

unsigned codeEditBeepCount() { return g_codeEditBeeps.load(); }

}  // namespace win
