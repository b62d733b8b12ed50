/*
 * Painting pulls everything from the EditState record: scroll bars are brought up to date first,
 * then the background is filled, and the visible lines are drawn from the laid-out line table.
 * Choosing colours can send messages to the parent, which may destroy the edit, so `st.dead` is
 * tested after each such step before painting goes on. Selection and caret positions are character
 * indices into the whole text, and pixel positions come from the layout functions that also serve
 * scrolling and the caret.
 */
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/edit/EditState.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace win {

namespace {

// The background brush and text colours: a rich edit's own, else what the
// parent answers to WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or
// disabled), else the system's. `made` is a brush the caller deletes.
HBRUSH background(EditState& st, HDC dc, HBRUSH* made) {
    *made = nullptr;
    // A rich edit never asks its parent for colours. A plain edit sets system colours first, so
    // they stand if the parent gives no brush. Only the rich branch makes a brush, hence `made`
    // stays null on the other two paths.
    const bool enabled = IsWindowEnabled(st.hwnd) != FALSE;
    if (st.rich) {
        const COLORREF bk = st.background == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : st.background;
        SetTextColor(dc, !enabled                      ? GetSysColor(COLOR_GRAYTEXT)
                         : st.textColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT)
                                                       : st.textColor);
        SetBkColor(dc, bk);
        *made = CreateSolidBrush(bk);
        return *made;
    }
    const bool asStatic = !enabled || isReadOnly(st);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(asStatic ? COLOR_3DFACE : COLOR_WINDOW));
    if (HBRUSH chosen = askParentColors(st.hwnd, dc, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT))
        return chosen;
    return GetSysColorBrush(asStatic ? COLOR_3DFACE : COLOR_WINDOW);
}

// Draws the half-open range [from, to) and accepts an empty one, so the caller need not test its
// pieces. TextOut gets the size of the string in bytes, which can exceed to - from for UTF-8 text.
void drawRun(const EditState& st, HDC dc, int x, int y, std::size_t from, std::size_t to) {
    if (to <= from)
        return;
    const std::string s = shownText(st, from, to);
    TextOut(dc, x, y, s.data(), static_cast<int>(s.size()));
}

}  // namespace

// The frame's bars show the lines (first shown line of all) and, across,
// the widest line against the formatting rectangle's width; an edit keeps
// them shown, disabled when there is nothing to scroll.
void updateScrollBars(EditState& st) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE));
    if (!isMultiLine(st))
        return;
    if (style & WS_VSCROLL)
        updateControlScrollBar(st.hwnd, SB_VERT, std::max(0, static_cast<int>(st.lines.size()) - 1),
                               visibleLineCount(st), static_cast<int>(st.topLine), true);
    if (style & WS_HSCROLL) {
        const RECT f = formatRect(st);
        const int page = std::max(1, static_cast<int>(f.right - f.left));
        // A scroll bar's furthest position is its maximum - page + 1, so the page is added to the
        // limit here. With a limit of 50 and a page of 100 the maximum is 149, and the thumb stops
        // at 149 - 100 + 1 = 50.
        updateControlScrollBar(st.hwnd, SB_HORZ, horizontalScrollLimit(st) + page - 1, page, st.scrollX, true);
    }
}

void paintEdit(EditState& st) {
    updateScrollBars(st);
    if (st.dead)
        return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    if (!dc)
        return;
    RECT client;
    GetClientRect(st.hwnd, &client);
    HBRUSH made = nullptr;
    HBRUSH brush = background(st, dc, &made);
    if (st.dead) {  // the parent destroyed the edit while choosing colours
        EndPaint(st.hwnd, &ps);
        if (made)
            DeleteObject(made);
        return;
    }
    FillRect(dc, &client, brush);
    // Read back from the DC because background() or the parent's handler has set it there. Drawing
    // a selection changes the text colour, so each line starts by restoring this one.
    const COLORREF ink = GetTextColor(dc);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const RECT f = formatRect(st);
    const int saved = SaveDC(dc);
    // The clip is narrowed across to the formatting rectangle but runs the full client height, so
    // a row cut off at the bottom still shows. SaveDC before it lets RestoreDC lift the clip
    // again.
    IntersectClipRect(dc, f.left, client.top, f.right, client.bottom);
    const std::size_t selFrom = std::min(st.anchor, st.caret), selTo = std::max(st.anchor, st.caret);
    const bool showSel = selFrom != selTo && (st.focused || (editStyle(st) & ES_NOHIDESEL));
    // One row more than fits, for the line that is only partly visible at the bottom.
    const std::size_t rows = static_cast<std::size_t>(visibleLineCount(st)) + 1;
    for (std::size_t li = st.topLine; li < st.lines.size() && li < st.topLine + rows; ++li) {
        const EditLine& line = st.lines[li];
        const int y = f.top + static_cast<int>(li - st.topLine) * st.lineHeight;
        const int x0 = f.left + alignOffset(st, line) - st.scrollX;
        // Clamping cuts the selection to this line. For a line [10, 20) and a selection 12 to 15,
        // the plain runs are [10, 12) and [15, 20), and [12, 15) is drawn highlighted. A selection
        // 5 to 15 gives a = 10 and b = 15. With no selection shown both equal line.end, and the
        // first run draws the whole line.
        const std::size_t a = showSel ? std::clamp(selFrom, line.start, line.end) : line.end;
        const std::size_t b = showSel ? std::clamp(selTo, line.start, line.end) : line.end;
        SetTextColor(dc, ink);
        drawRun(st, dc, x0, y, line.start, a);
        drawRun(st, dc, x0 + prefixWidth(st, line.start, b), y, b, line.end);
        if (a < b) {
            const int xa = x0 + prefixWidth(st, line.start, a);
            const int xb = x0 + prefixWidth(st, line.start, b);
            const RECT hi{xa, y, xb, y + st.lineHeight};
            FillRect(dc, &hi, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            drawRun(st, dc, xa, y, a, b);
        }
    }
    RestoreDC(dc, saved);
    SelectObject(dc, oldFont);
    EndPaint(st.hwnd, &ps);
    if (made)
        DeleteObject(made);
}

// Without the focus nothing is moved, since the system has one caret and it may belong to another
// window.
void placeCaret(EditState& st) {
    if (!st.focused)
        return;
    const POINT p = pointOfChar(st, st.caret);
    SetCaretPos(p.x, p.y);
}

}  // namespace win
