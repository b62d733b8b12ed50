/*
 * Turns item heights and the scroll position into rows and pixel rectangles, and paints the list
 * from them. Painting, hit testing and item rectangles all add up heights from st.top, whose row
 * starts at client y 0, so they agree on where an item lies. Here only ensureVisible and clampTop
 * move st.top; painting uses it as it stands, so it has to be back in range after items or the
 * window size change. Painting also sends messages to the parent, whose handlers may alter or
 * destroy the list, hence the st.dead checks between steps.
 */
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/comctl/listbox/ListBoxState.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace win {

DWORD listStyle(const ListBoxState& st) { return static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)); }

bool ownerDrawn(const ListBoxState& st) { return (listStyle(st) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }

bool hasStrings(const ListBoxState& st) { return !ownerDrawn(st) || (listStyle(st) & LBS_HASSTRINGS) != 0; }

// Takes the row height from the font's metrics, kept within 1 to 255 so that it can serve as a
// divisor in visibleRows. LBS_OWNERDRAWFIXED lists keep the height they already have.
void measureFont(ListBoxState& st) {
    SelectObject(st.measure, st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    if (GetTextMetrics(st.measure, &tm) && !(listStyle(st) & LBS_OWNERDRAWFIXED))
        st.itemHeight = std::clamp<int>(tm.tmHeight, 1, 255);
}

namespace {

bool variable(const ListBoxState& st) { return (listStyle(st) & LBS_OWNERDRAWVARIABLE) != 0; }

int heightOf(const ListBoxState& st, std::size_t i) { return variable(st) ? st.items[i].height : st.itemHeight; }

int clientHeight(const ListBoxState& st) {
    RECT r;
    GetClientRect(st.hwnd, &r);
    return r.bottom;
}

// How many items from `top` show whole (at least one).
int rowsFrom(const ListBoxState& st, long top) {
    const int room = clientHeight(st);
    int used = 0, rows = 0;
    // With 100 pixels of room and heights 30, 40 and 50, the sum runs 30, 70, 120, so two rows
    // fit. Counting stops at the last item.
    for (std::size_t i = static_cast<std::size_t>(std::max(0L, top)); i < st.items.size(); ++i) {
        used += heightOf(st, i);
        if (used > room)
            break;
        ++rows;
    }
    // An item taller than the window still counts as one row, so callers always have a row to move
    // by.
    return std::max(1, rows);
}

}  // namespace

// Counts whole rows only: 100 pixels at height 13 give 7. With fixed heights the result is the
// window's capacity and may exceed the item count; with variable heights it depends on the current
// top.
int visibleRows(const ListBoxState& st) {
    if (!variable(st))
        return std::max(1, clientHeight(st) / st.itemHeight);
    return rowsFrom(st, st.top);
}

long maxTop(const ListBoxState& st) {
    const long n = static_cast<long>(st.items.size());
    if (!variable(st))
        return std::max(0L, n - std::max(1, clientHeight(st) / st.itemHeight));
    // The smallest top from which the last item shows.
    int used = 0;
    long top = n;
    // Walks back from the end while whole items still fit: heights 30, 40, 50 in 100 pixels take
    // 50, then 90, and stop before 120, giving top 1.
    while (top > 0 && used + heightOf(st, static_cast<std::size_t>(top - 1)) <= clientHeight(st)) {
        used += heightOf(st, static_cast<std::size_t>(top - 1));
        --top;
    }
    // If even the last item is too tall, top is still n here, which is no item; this brings it
    // back to n - 1, or to 0 for an empty list.
    return std::min(top, std::max(0L, n - 1));
}

void clampTop(ListBoxState& st) { st.top = std::clamp(st.top, 0L, maxTop(st)); }

// Scrolls as little as needed: an item above the top becomes the top, one below moves the top down
// row by row until it shows whole. With 7 rows and top 0, index 9 ends at top 3. An index out of
// range is ignored.
void ensureVisible(ListBoxState& st, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= st.items.size())
        return;
    const long before = st.top;
    if (index < st.top) {
        st.top = index;
    } else {
        // The second test ends the loop once the item is itself the top.
        while (index >= st.top + rowsFrom(st, st.top) && st.top < index)
            ++st.top;
    }
    clampTop(st);
    if (st.top != before)
        InvalidateRect(st.hwnd, nullptr, TRUE);
}

// Gives client coordinates, even for items scrolled out of view: with height 13 and top 5, index 7
// spans 26 to 39 and index 3 spans -26 to -13. In a variable-height list that has items, the index
// must be a valid one, since its height is read directly.
RECT itemRect(const ListBoxState& st, long index) {
    RECT client;
    GetClientRect(st.hwnd, &client);
    int y = 0;
    if (index >= st.top) {
        for (long i = st.top; i < index && static_cast<std::size_t>(i) < st.items.size(); ++i)
            y += heightOf(st, static_cast<std::size_t>(i));
    } else {
        for (long i = index; i < st.top; ++i)
            y -= heightOf(st, static_cast<std::size_t>(i));
    }
    const int h = st.items.empty() ? st.itemHeight : heightOf(st, static_cast<std::size_t>(index));
    return RECT{0, y, client.right, y + h};
}

// Looks only at p.y and answers -1 above the client area or past the last item. A row's bottom
// edge belongs to the next row: at height 13, y 13 hits the second one.
long itemAtPoint(const ListBoxState& st, POINT p) {
    if (p.y < 0)
        return -1;
    int y = 0;
    for (std::size_t i = static_cast<std::size_t>(st.top); i < st.items.size(); ++i) {
        y += heightOf(st, i);
        if (p.y < y)
            return static_cast<long>(i);
    }
    return -1;
}

void invalidateItem(const ListBoxState& st, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= st.items.size())
        return;
    const RECT r = itemRect(st, index);
    InvalidateRect(st.hwnd, &r, TRUE);
}

namespace {

void drawOwnerItem(ListBoxState& st, HDC dc, long index, const RECT& r) {
    HWND parent = GetParent(st.hwnd);
    if (!parent)
        return;
    DRAWITEMSTRUCT d;
    d.CtlType = ODT_LISTBOX;
    d.CtlID = static_cast<UINT>(GetDlgCtrlID(st.hwnd));
    // An index of -1, sent for an empty list, becomes the largest UINT, the usual sign to an
    // owner-draw handler that there is no item.
    d.itemID = static_cast<UINT>(index);
    d.itemAction = ODA_DRAWENTIRE;
    if (index >= 0) {
        const ListItem& item = st.items[static_cast<std::size_t>(index)];
        d.itemState = (item.selected ? ODS_SELECTED : 0);
        d.itemData = item.data;
    }
    if (st.focused && index == st.caret)
        d.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(st.hwnd))
        d.itemState |= ODS_DISABLED;
    d.hwndItem = st.hwnd;
    d.hDC = dc;
    d.rcItem = r;
    SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(d.CtlID), reinterpret_cast<LPARAM>(&d));
}

void drawTextItem(HDC dc, const ListItem& item, const RECT& r, bool enabled, DWORD exStyle) {
    COLORREF ink = GetTextColor(dc);
    if (item.selected) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    // Grey wins over the highlight colour when the list is disabled. The old colour is put back
    // because the next row reads its ink from the DC.
    const COLORREF old = SetTextColor(dc, enabled ? ink : GetSysColor(COLOR_GRAYTEXT));
    // Right-aligned and read from the right with the extended styles.
    RECT text = r;
    const bool right = (exStyle & WS_EX_RIGHT) != 0;
    if (right)
        text.right -= 2;
    else
        text.left += 2;
    DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (right ? DT_RIGHT : DT_LEFT) |
                 ((exStyle & WS_EX_RTLREADING) ? DT_RTLREADING : 0));
    SetTextColor(dc, old);
}

}  // namespace

void paintListBox(ListBoxState& st) {
    if (st.vscroll) {
        // The range ends at the last index and the page is the visible row count: 20 items with 7
        // rows give 0 to 19, so the bar can reach top 13.
        updateControlScrollBar(st.hwnd, SB_VERT, std::max(0, static_cast<int>(st.items.size()) - 1), visibleRows(st),
                               static_cast<int>(st.top), (listStyle(st) & LBS_DISABLENOSCROLL) != 0);
        if (st.dead)
            return;
        // Showing or hiding the bar changed the frame and made the parent
        // repaint its area, over the list when the parent does not clip its
        // children. The list keeps its update region and paints after the
        // parent (parents paint first), else it would be painted over; once
        // only, so a parent that never paints cannot hold the list back.
        // A pop-up list (a combo box's) is not its owner's child: nothing
        // paints over it.
        const HWND parent = GetParent(st.hwnd);
        const bool child = (GetWindowLongPtr(st.hwnd, GWL_STYLE) & WS_CHILD) != 0;
        if (!st.paintDeferred && child && parent && IsWindowVisible(parent) && GetUpdateRect(parent, nullptr, FALSE)) {
            st.paintDeferred = true;
            return;
        }
    }
    st.paintDeferred = false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    if (!dc)
        return;
    RECT client;
    GetClientRect(st.hwnd, &client);
    const bool enabled = IsWindowEnabled(st.hwnd) != FALSE;
    // Defaults are set before the parent is asked, so colours it sets on the DC replace them.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HBRUSH brush = askParentColors(st.hwnd, dc, WM_CTLCOLORLISTBOX);
    if (!brush)
        brush = GetSysColorBrush(COLOR_WINDOW);
    if (st.dead) {
        // BeginPaint has succeeded, so EndPaint is still owed even though the window is gone.
        EndPaint(st.hwnd, &ps);
        return;
    }
    FillRect(dc, &client, brush);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    int y = 0;
    if (st.items.empty() && ownerDrawn(st) && st.focused) {
        // An empty owner-drawn list still shows where the focus is.
        const RECT r{0, 0, client.right, st.itemHeight};
        drawOwnerItem(st, dc, -1, r);
    }
    // The item count and st.dead are tested anew on each pass because a WM_DRAWITEM handler can
    // change both. A last row that only partly fits is drawn too: in 100 pixels at height 13, the
    // eighth row starts at 91 and is cut off.
    for (std::size_t i = static_cast<std::size_t>(st.top); i < st.items.size() && y < client.bottom && !st.dead; ++i) {
        const RECT r{0, y, client.right, y + heightOf(st, i)};
        // Moved on before drawing, so the next row's position doesn't depend on what the parent
        // does to this item.
        y = r.bottom;
        if (ownerDrawn(st)) {
            drawOwnerItem(st, dc, static_cast<long>(i), r);
            continue;
        }
        drawTextItem(dc, st.items[i], r, enabled, static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_EXSTYLE)));
        if (st.focused && static_cast<long>(i) == st.caret)
            DrawFocusRect(dc, &r);
    }
    SelectObject(dc, oldFont);
    EndPaint(st.hwnd, &ps);
}

}  // namespace win
