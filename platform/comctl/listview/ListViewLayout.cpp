/*
 * Works out where a list view's items sit, keeps the scroll position within bounds, finds the item
 * under a point and paints the list. gridOf reduces the view style, font, image sizes and client
 * area to an LvGrid, and cellRect, columnRect and partsOf turn that grid into rectangles that hit
 * testing and painting share, so clicks land on what was drawn. A "line" is a row of cells, or a
 * column of cells when the grid is column-major. The scroll state lives in ListState: origin
 * counts whole lines, xScroll counts pixels and applies in report view. relayout brings the scroll
 * bars and header back in step after a change. Painting may call out to the parent, so it checks
 * st.epoch before trusting the items again.
 */
#include "platform/comctl/listview/ListViewState.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/header/HeaderMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/SystemTables.h"

#include <algorithm>

namespace win {
namespace listview {

// --- Layout ---

int headerHeight(const ListState& st) {
    if (viewOf(st) != LVS_REPORT || !st.header || (listStyle(st) & LVS_NOCOLUMNHEADER))
        return 0;
    // Takes the height from the real window; the result becomes the grid's top, so rows start just
    // below the header.
    RECT r{};
    GetWindowRect(st.header, &r);
    return r.bottom - r.top;
}

// The font's height, measured once per font (every layout step needs it).
int lvFontHeight(const ListState& st) {
    // The cache is written through a const reference. A positive value is returned without
    // measuring, so a font change must reset it to zero to take effect.
    if (st.fontHeight > 0)
        return st.fontHeight;
    st.fontHeight = std::max(1, controlFontHeight(st.hwnd, fontOf(st)));
    return st.fontHeight;
}

// A null list gives 0 by 0, so callers can take a maximum with the result without testing the list
// first.
SIZE lvImageSize(HIMAGELIST list) {
    int cx = 0, cy = 0;
    if (list)
        ImageList_GetIconSize(list, &cx, &cy);
    return SIZE{cx, cy};
}

bool hasStateIcons(const ListState& st) { return (st.exStyle & LVS_EX_CHECKBOXES) || st.images[LVSIL_STATE]; }

int totalColumnWidth(const ListState& st) {
    int w = 0;
    for (const LvColumn& c : st.columns)
        w += c.width;
    return w;
}

// The tallest of text, small image and check box wins. With a 13-pixel font and 16-pixel images,
// both 13 + 4 and 16 + 1 give 17.
int smallRowHeight(const ListState& st) {
    int h = lvFontHeight(st) + 4;
    h = std::max<int>(h, lvImageSize(st.images[LVSIL_SMALL]).cy + 1);
    if (hasStateIcons(st))
        h = std::max(h, kCheckBoxSize + 1);
    return h;
}

// Builds the grid afresh from the current state on each call, so a grid must not be kept across a
// change of view, size, columns or scroll position.
LvGrid gridOf(const ListState& st) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    LvGrid g;
    const DWORD view = viewOf(st);
    const bool alignLeft = (listStyle(st) & LVS_ALIGNLEFT) != 0;
    if (view == LVS_REPORT) {
        g.cellW = std::max(1, totalColumnWidth(st));
        g.cellH = smallRowHeight(st);
        g.top = headerHeight(st);
        // Horizontal scrolling is folded into the left edge here, so rectangles made from this
        // grid are already in client coordinates. The early return leaves perLine and columnMajor
        // at their LvGrid defaults.
        g.left = -st.xScroll;
        return g;
    }
    if (view == LVS_ICON) {
        const SIZE icon = lvImageSize(st.images[LVSIL_NORMAL]);
        g.cellW = kIconCellWidth;
        g.cellH = std::max<int>(icon.cy, 32) + 8 + lvFontHeight(st);
    } else {
        g.cellW = view == LVS_LIST ? std::max(1, st.listWidth) : kSmallCellWidth;
        g.cellH = smallRowHeight(st);
    }
    // Column-major grids fill downwards and then move right: with a client height of 200 and
    // 17-pixel cells, a line holds 11 items. The lower bound of 1 matters in a tiny window,
    // because perLine is used as a divisor.
    g.columnMajor = view == LVS_LIST || alignLeft;
    g.perLine = g.columnMajor ? std::max(1, static_cast<int>(client.bottom) / g.cellH)
                              : std::max(1, static_cast<int>(client.right) / g.cellW);
    return g;
}

// Rounds up so that a partly filled last line counts: 10 items at 4 per line give (10 + 3) / 4 =
// 3, and an empty list gives 0.
int lineCount(const ListState& st, const LvGrid& g) { return (itemCount(st) + g.perLine - 1) / g.perLine; }

// Whole lines that fit in the client area (at least one).
int visibleLines(const ListState& st, const LvGrid& g) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const int span = g.columnMajor ? static_cast<int>(client.right) : static_cast<int>(client.bottom) - g.top;
    return std::max(1, span / (g.columnMajor ? g.cellW : g.cellH));
}

RECT cellRect(const ListState& st, const LvGrid& g, int i) {
    const int line = i / g.perLine - st.origin;
    const int k = i % g.perLine;
    if (g.columnMajor)
        return RECT{line * g.cellW, k * g.cellH, (line + 1) * g.cellW, (k + 1) * g.cellH};
    const int x = g.left + k * g.cellW;
    const int y = g.top + line * g.cellH;
    return RECT{x, y, x + g.cellW, y + g.cellH};
}

// Splits a cell into state icon, image and label. The index must be a valid item, since st.rows is
// read without a bounds check in report view.
LvParts partsOf(const ListState& st, const LvGrid& g, int i) {
    LvParts p;
    p.bounds = cellRect(st, g, i);
    const RECT& b = p.bounds;
    if (viewOf(st) == LVS_ICON) {
        const SIZE icon = lvImageSize(st.images[LVSIL_NORMAL]);
        const int iw = std::max<int>(icon.cx, 32), ih = std::max<int>(icon.cy, 32);
        const int cx = (b.left + b.right) / 2;
        p.icon = RECT{cx - iw / 2, b.top + 2, cx + iw / 2, b.top + 2 + ih};
        p.state = hasStateIcons(st)
                      ? RECT{p.icon.left - kCheckBoxSize, p.icon.bottom - kCheckBoxSize, p.icon.left, p.icon.bottom}
                      : RECT{p.icon.left, p.icon.top, p.icon.left, p.icon.top};
        p.label = RECT{b.left, p.icon.bottom + 2, b.right, b.bottom};
        return p;
    }
    int x = b.left;
    int right = b.right;
    // In report view the parts are confined to the first column, while bounds still covers the
    // whole row.
    if (viewOf(st) == LVS_REPORT && !st.columns.empty())
        right = b.left + st.columns[0].width;
    // The indent is counted in small-image widths: indent 2 with 16-pixel images shifts the parts
    // by 32 pixels. Owner-data lists skip it and do not touch st.rows.
    if (!ownerData(st) && viewOf(st) == LVS_REPORT)
        x += st.rows[static_cast<std::size_t>(i)].indent * lvImageSize(st.images[LVSIL_SMALL]).cx;
    const int stateW = hasStateIcons(st) ? kCheckBoxSize : 0;
    p.state = RECT{x, b.top, std::min(x + stateW, right), b.bottom};
    x += stateW;
    const int iconW = st.images[LVSIL_SMALL] ? lvImageSize(st.images[LVSIL_SMALL]).cx + 2 : 0;
    // Clamping to the column's right edge makes the image and label shrink to empty rectangles in
    // a narrow column instead of spilling into the next one.
    p.icon = RECT{std::min(x, right), b.top, std::min(x + iconW, right), b.bottom};
    x += iconW;
    p.label = RECT{std::min(x, right), b.top, right, b.bottom};
    return p;
}

// The x range of each column in report view.
RECT columnRect(const ListState& st, const LvGrid& g, int i, int column) {
    RECT b = cellRect(st, g, i);
    int x = b.left;
    for (int c = 0; c < column; ++c)
        x += st.columns[static_cast<std::size_t>(c)].width;
    return RECT{x, b.top, x + st.columns[static_cast<std::size_t>(column)].width, b.bottom};
}

// Asks the header for its preferred height, then moves, shows or hides it to match the view and
// horizontal scroll.
void placeHeader(ListState& st) {
    if (!st.header)
        return;
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const bool shown = viewOf(st) == LVS_REPORT && !(listStyle(st) & LVS_NOCOLUMNHEADER);
    RECT area{0, 0, client.right, client.bottom};
    WINDOWPOS wp;
    HDLAYOUT lay;
    lay.prc = &area;
    lay.pwpos = &wp;
    SendMessage(st.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay));
    // The header shifts left with the columns but still reaches the client's right edge. With a
    // client width of 300, columns totalling 500 and xScroll 100, it spans -100 to 400; with
    // columns totalling 200 and no scroll, it spans 0 to 300.
    const RECT want{-st.xScroll, 0, -st.xScroll + std::max<int>(client.right + st.xScroll, totalColumnWidth(st)),
                    wp.cy};
    RECT now{};
    GetWindowRect(st.header, &now);
    // GetWindowRect gives screen coordinates, while want is relative to the list, so they must be
    // converted before comparing.
    MapWindowPoints(nullptr, st.hwnd, reinterpret_cast<POINT*>(&now), 2);
    // Reads the style bit because IsWindowVisible would also report false whenever a parent is
    // hidden.
    const bool visible = (GetWindowLongPtr(st.header, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible == shown && now.left == want.left && now.top == want.top && now.right == want.right &&
        now.bottom == want.bottom)
        return;  // scrolling rows leaves the header where it is
    SetWindowPos(st.header, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
                 SWP_NOZORDER | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Clamps the stored scroll positions to the current content before handing them to the scroll
// bars.
void updateScrollBars(ListState& st) {
    const LvGrid g = gridOf(st);
    const int lines = lineCount(st, g);
    const int page = visibleLines(st, g);
    // With 40 lines and a page of 10 the last origin is 30. When everything fits, the difference
    // is negative and the outer max brings origin back to 0.
    st.origin = std::max(0, std::min(st.origin, lines - page));
    RECT client{};
    GetClientRect(st.hwnd, &client);
    if (viewOf(st) == LVS_REPORT) {
        const int total = totalColumnWidth(st);
        st.xScroll = std::max(0, std::min(st.xScroll, total - static_cast<int>(client.right)));
        updateControlScrollBar(st.hwnd, SB_VERT, std::max(0, lines - 1), page, st.origin, false);
        updateControlScrollBar(st.hwnd, SB_HORZ, std::max(0, total - 1), std::max<int>(1, client.right), st.xScroll,
                               false);
        return;
    }
    st.xScroll = 0;
    // Column-major views scroll sideways because their lines are columns. The other bar is given
    // an empty range.
    updateControlScrollBar(st.hwnd, g.columnMajor ? SB_HORZ : SB_VERT, std::max(0, lines - 1), page, st.origin, false);
    updateControlScrollBar(st.hwnd, g.columnMajor ? SB_VERT : SB_HORZ, 0, 1, 0, false);
}

void relayout(ListState& st) {
    if (st.dead)
        return;
    // Must come before placeHeader, which positions the header from the xScroll value clamped
    // here.
    updateScrollBars(st);
    placeHeader(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void scrollToLine(ListState& st, int line) {
    const LvGrid g = gridOf(st);
    // The upper limit goes negative for a short list, so the max with 0 has to be applied last.
    line = std::max(0, std::min(line, lineCount(st, g) - visibleLines(st, g)));
    if (line == st.origin)
        return;
    st.origin = line;
    updateScrollBars(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void scrollX(ListState& st, int x) {
    // Only the lower bound is applied here; relayout trims the upper one through updateScrollBars.
    st.xScroll = std::max(0, x);
    relayout(st);
}

void ensureVisible(ListState& st, int i) {
    if (!validItem(st, i))
        return;
    const LvGrid g = gridOf(st);
    const int line = i / g.perLine;
    const int page = visibleLines(st, g);
    if (line < st.origin)
        scrollToLine(st, line);
    else if (line >= st.origin + page)
        scrollToLine(st, line - page + 1);
}

// --- Hit testing ---

int hitTest(ListState& st, POINT pt, UINT* flags, int* subItem) {
    *subItem = 0;
    // Points outside the client area are answered first, so the divisions below work on
    // non-negative coordinates.
    const UINT f = outsideClient(st.hwnd, pt, OutsideFlags{LVHT_ABOVE, LVHT_BELOW, LVHT_TOLEFT, LVHT_TORIGHT});
    if (f) {
        *flags = f;
        return -1;
    }
    *flags = LVHT_NOWHERE;
    const LvGrid g = gridOf(st);
    int line, k;
    if (g.columnMajor) {
        line = st.origin + pt.x / g.cellW;
        k = pt.y / g.cellH;
        // The strip left over below the last full cell belongs to no item. Without this test,
        // position 4 in a line of 4 would be taken for the first item of the next line.
        if (k >= g.perLine)
            return -1;
    } else {
        if (pt.y < g.top)
            return -1;
        line = st.origin + (pt.y - g.top) / g.cellH;
        const int x = pt.x - g.left;
        if (x < 0)
            return -1;
        k = x / g.cellW;
        if (k >= g.perLine)
            return -1;
    }
    const int i = line * g.perLine + k;
    if (!validItem(st, i))
        return -1;
    const LvParts p = partsOf(st, g, i);
    auto inside = [&](const RECT& r) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; };
    // The column is recorded before the part is decided. Without full-row select, a point in a
    // later column therefore returns -1 with subItem already set.
    if (viewOf(st) == LVS_REPORT) {
        for (std::size_t c = 0; c < st.columns.size(); ++c) {
            const RECT cr = columnRect(st, g, i, static_cast<int>(c));
            if (pt.x >= cr.left && pt.x < cr.right)
                *subItem = static_cast<int>(c);
        }
    }
    // Part rectangles are tested before the whole cell. Outside report view the remaining space in
    // the cell, such as the area beside an icon, counts as the label.
    if (inside(p.state) && hasStateIcons(st))
        *flags = LVHT_ONITEMSTATEICON;
    else if (inside(p.icon))
        *flags = LVHT_ONITEMICON;
    else if (inside(p.label))
        *flags = LVHT_ONITEMLABEL;
    else if (viewOf(st) == LVS_REPORT && (st.exStyle & LVS_EX_FULLROWSELECT) && inside(p.bounds))
        *flags = LVHT_ONITEMLABEL;
    else if (viewOf(st) != LVS_REPORT && inside(p.bounds))
        *flags = LVHT_ONITEMLABEL;
    else
        return -1;
    return i;
}

// --- Painting ---

COLORREF lvColorOr(COLORREF c, int sys) { return c == CLR_NONE ? GetSysColor(sys) : c; }

void drawStateIcon(ListState& st, HDC dc, const RECT& r, UINT state) {
    // The state image number sits in bits 12 to 15 and is one-based, with 0 meaning none: 0x2000
    // gives 2, which is index 1 in the image list, or a ticked box when no list is set.
    const UINT image = (state & LVIS_STATEIMAGEMASK) >> 12;
    if (image == 0 || r.right - r.left < kCheckBoxSize - 2)
        return;
    if (st.images[LVSIL_STATE]) {
        const SIZE s = lvImageSize(st.images[LVSIL_STATE]);
        ImageList_Draw(st.images[LVSIL_STATE], static_cast<int>(image) - 1, dc, r.left, (r.top + r.bottom - s.cy) / 2,
                       ILD_TRANSPARENT);
        return;
    }
    const int y = (r.top + r.bottom - 13) / 2;
    RECT box{r.left + 1, y, r.left + 14, y + 13};
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (image == 2 ? DFCS_CHECKED : 0));
}

// Draws text in a cell with the column's alignment; icon labels are centred at the top and go
// through DrawText even when they fit.
void lvDrawText(HDC dc, const std::string& text, RECT r, int fmt, bool icon) {
    r.left += kCellPad / 2;
    r.right -= kCellPad / 2;
    UINT align = DT_LEFT;
    if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        align = DT_RIGHT;
    else if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER || icon)
        align = DT_CENTER;
    // A label that fits is written as it is; only a longer one is shortened
    // with an ellipsis (the formatter's work, much dearer per row).
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (size.cx <= r.right - r.left && !icon) {
        int x = r.left;
        if (align == DT_RIGHT)
            x = r.right - size.cx;
        else if (align == DT_CENTER)
            x = (r.left + r.right - size.cx) / 2;
        ExtTextOut(dc, x, (r.top + r.bottom - size.cy) / 2, ETO_CLIPPED, &r, text.c_str(),
                   static_cast<UINT>(text.size()), nullptr);
        return;
    }
    // DT_NOPREFIX keeps ampersands literal, matching what ExtTextOut draws for text that fits.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             align | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | (icon ? DT_TOP : DT_VCENTER));
}

// Draws one item; false when the items changed while the parent was asked.
bool drawItem(ListState& st, HDC dc, const LvGrid& g, int i) {
    const std::uint64_t epoch = st.epoch;
    const DWORD view = viewOf(st);
    const LvParts p = partsOf(st, g, i);
    const UINT state = stateOf(st, i);
    const bool shown = st.focused || (listStyle(st) & LVS_SHOWSELALWAYS);
    const bool hilite = (state & LVIS_DROPHILITED) || ((state & LVIS_SELECTED) && shown);
    const LvDisplay d = display(st, i, 0, LVIF_TEXT | LVIF_IMAGE);
    // Fetching the display data can reach the parent, which may alter the list. The rectangles and
    // state read above are stale then, so nothing is drawn from them.
    if (!steady(st, epoch))
        return false;
    const bool fullRow = view == LVS_REPORT && (st.exStyle & LVS_EX_FULLROWSELECT);
    RECT fill = fullRow ? p.bounds : p.label;
    if (hilite)
        FillRect(dc, &fill,
                 GetSysColorBrush(st.focused || (state & LVIS_DROPHILITED) ? COLOR_HIGHLIGHT : COLOR_3DFACE));
    if (hasStateIcons(st))
        drawStateIcon(st, dc, p.state, state);
    HIMAGELIST list = st.images[view == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL];
    if (list && p.icon.right > p.icon.left)
        ImageList_Draw(list, d.image, dc, p.icon.left, p.icon.top + (view == LVS_ICON ? 0 : 1),
                       ILD_TRANSPARENT | ((state & LVIS_CUT) ? ILD_BLEND50 : 0));
    const COLORREF text = lvColorOr(st.textColor, COLOR_WINDOWTEXT);
    SetTextColor(dc, hilite && st.focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    // The item being edited keeps its background and image, but its label text is left out.
    if (i != st.editing)
        lvDrawText(dc, d.text, p.label, view == LVS_REPORT && !st.columns.empty() ? st.columns[0].fmt : 0,
                   view == LVS_ICON);
    if (view == LVS_REPORT) {
        // Without full-row select the highlight covers just the label, so the other columns go
        // back to the normal text colour to stay readable on the plain background.
        SetTextColor(dc, hilite && st.focused && fullRow ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        for (std::size_t c = 1; c < st.columns.size(); ++c) {
            const RECT cr = columnRect(st, g, i, static_cast<int>(c));
            RECT client{};
            GetClientRect(st.hwnd, &client);
            // Skipping columns that are out of view here, before textOf, also avoids fetching
            // their text.
            if (cr.right <= 0 || cr.left >= client.right)
                continue;
            const std::string sub = textOf(st, i, st.columns[c].subItem);
            if (!steady(st, epoch))
                return false;
            lvDrawText(dc, sub, cr, st.columns[c].fmt, false);
        }
    }
    // DrawFocusRect works by XOR, so drawing it twice over the same pixels would erase it.
    if ((state & LVIS_FOCUSED) && st.focused)
        DrawFocusRect(dc, &fill);
    return true;
}

// Fills the background, draws the items in view, then lays grid lines over them. If the items
// change midway it stops and asks for a fresh paint.
void paint(ListState& st, HDC dc) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const COLORREF back = lvColorOr(st.bkColor, COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(st));
    SetBkMode(dc, TRANSPARENT);
    const LvGrid g = gridOf(st);
    const int first = st.origin * g.perLine;
    // One extra line covers a partly visible one at the end: with origin 3, 10 whole lines and 1
    // item per line, items 3 to 13 are drawn.
    const int last = std::min(itemCount(st), (st.origin + visibleLines(st, g) + 1) * g.perLine);
    bool whole = true;
    if (first < last) {
        // Taken before the cache hint, so a change made by the parent while handling that hint
        // also stops the loop.
        const std::uint64_t epoch = st.epoch;
        if (ownerData(st)) {
            NMLVCACHEHINT hint;
            hint.iFrom = first;
            // The hint's range is inclusive, whereas last is one past the end.
            hint.iTo = last - 1;
            notifyParent(st, &hint.hdr, LVN_ODCACHEHINT);
        }
        // In report view rows are strips: those outside what is being
        // painted are left as they are (a focus move repaints two rows).
        RECT painted{};
        const bool strips = viewOf(st) == LVS_REPORT && GetClipBox(dc, &painted) > 0;  // not on failure
        for (int i = first; i < last && steady(st, epoch); ++i) {
            if (strips) {
                const RECT row = partsOf(st, g, i).bounds;
                if (row.bottom <= painted.top || row.top >= painted.bottom)
                    continue;
            }
            if (!drawItem(st, dc, g, i))
                break;
        }
        whole = steady(st, epoch);
    }
    // The callbacks above may have left the list dead, so this is tested again before drawing
    // further.
    if (!st.dead && viewOf(st) == LVS_REPORT && (st.exStyle & LVS_EX_GRIDLINES)) {
        HBRUSH line = GetSysColorBrush(COLOR_3DFACE);
        int x = g.left;
        for (const LvColumn& c : st.columns) {
            x += c.width;
            RECT v{x - 1, g.top, x, client.bottom};
            FillRect(dc, &v, line);
        }
        // Each line takes the last pixel row of its cell: with top 20 and 17-pixel rows, the first
        // is drawn at 36. They continue to the bottom of the client area, past the last item.
        for (int y = g.top + g.cellH; y <= client.bottom; y += g.cellH) {
            RECT h{0, y - 1, client.right, y};
            FillRect(dc, &h, line);
        }
    }
    // Done even when the list is dead, because the device context belongs to the caller and must
    // get its own font back.
    SelectObject(dc, oldFont);
    if (!whole && !st.dead)
        InvalidateRect(st.hwnd, nullptr, TRUE);  // drawn again with the items as they are now
}

}  // namespace listview
}  // namespace win
