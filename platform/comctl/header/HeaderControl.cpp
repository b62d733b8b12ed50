/*
 * Keeps the column titles as two tables, the items by index and an order listing those indices
 * from left to right, from which edges, hits and painting are computed afresh each time. Mouse
 * input starts either a divider drag or a button press, both under capture and ended by release,
 * Escape for a drag, or loss of capture. Changes of width and content pass through changeItem,
 * which asks the parent first. The parent may delete items or destroy the header during any
 * notification, so code that goes on afterwards tests `dead` and the index again.
 */
#include "platform/comctl/header/Header.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/header/HeaderMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win {

namespace {

constexpr int kMaxHeaderItems = 0x7fff;
// Longer titles are cut to this many bytes when stored, which also bounds the scan for a
// terminator.
constexpr std::size_t kMaxHeaderText = 1024;
constexpr int kDividerGrip = 4;  // pixels either side of a divider that grab it

struct HeaderItem {
    int width = 0;
    std::string text;
    // When set, `text` is kept empty.
    bool textCallback = false;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = 0;
};

// `order` is a permutation of 0 to items.size() - 1, and insertion, deletion and reordering must
// keep it so. `pressed` and `tracking` hold item indices, not places in the order, with -1 for
// none. The font and image list belong to the caller and are only stored here.
struct HeaderState {
    HWND hwnd = nullptr;
    int busy = 0;
    bool dead = false;
    std::vector<HeaderItem> items;
    std::vector<int> order;  // item indices from left to right
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    int pressed = -1;        // the item pressed as a button
    bool pressedIn = false;  // the pointer is still over it
    int tracking = -1;       // the item whose divider is dragged
    int trackStart = 0;      // the item's width when the drag began
    int trackOffset = 0;     // pointer x less the divider's x at the press
};

DWORD headerStyle(const HeaderState& st) { return static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)); }

HGDIOBJ fontOf(const HeaderState& st) {
    return st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT);
}

int headerCount(const HeaderState& st) { return static_cast<int>(st.items.size()); }

// The item's left edge: the widths of the items before it in order.
RECT itemRect(const HeaderState& st, int index) {
    // Walks the order and adds up widths. With widths 50, 30, 20 for items 0, 1, 2 and the order
    // 2, 0, 1, item 1 spans 70 to 100. An index absent from the order gives an empty rectangle.
    RECT client{};
    GetClientRect(st.hwnd, &client);
    int x = 0;
    for (int i : st.order) {
        const int w = std::max(0, st.items[static_cast<std::size_t>(i)].width);
        if (i == index)
            return RECT{x, 0, x + w, client.bottom};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

// Fills a record for a notification or a query from a valid index. The text is left out of both
// the record and its mask.
void describe(const HeaderState& st, int index, HDITEM& item) {
    const HeaderItem& h = st.items[static_cast<std::size_t>(index)];
    item.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_IMAGE | HDI_ORDER;
    item.cxy = h.width;
    item.fmt = h.fmt;
    item.lParam = h.lParam;
    item.iImage = h.image;
    item.iOrder = static_cast<int>(std::find(st.order.begin(), st.order.end(), index) - st.order.begin());
}

// The send is synchronous, so the parent's handler runs before this returns and may call back into
// the header. References into `items` must not be held across it. Without a parent the answer is
// 0, which the callers read as consent.
LRESULT notifyParent(HeaderState& st, UINT code, int item, HDITEM* record, int button = 0) {
    NMHEADER nm;
    nm.hdr.hwndFrom = st.hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = record;
    HWND parent = GetParent(st.hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

// Hit testing in client coordinates: a divider is the few pixels around an
// item's right edge (the rightmost divider of equal edges wins, so a
// zero-width item can be widened again).
int hitTest(const HeaderState& st, POINT pt, UINT* flags) {
    const UINT f = outsideClient(st.hwnd, pt, OutsideFlags{HHT_ABOVE, HHT_BELOW, HHT_TOLEFT, HHT_TORIGHT});
    if (f) {
        *flags = f;
        return -1;
    }
    int divider = -1;
    int x = 0;
    for (int i : st.order) {
        x += std::max(0, st.items[static_cast<std::size_t>(i)].width);
        // With a right edge at 50 the grip covers 46 to 53. The loop does not stop at a match, so
        // a later divider in reach replaces an earlier one.
        if (pt.x >= x - kDividerGrip && pt.x < x + kDividerGrip)
            divider = i;
    }
    // Dividers are settled before item bodies, since the grip lies over the edges of the items on
    // both sides.
    if (divider >= 0) {
        *flags = HHT_ONDIVIDER;
        return divider;
    }
    for (int i : st.order) {
        const RECT r = itemRect(st, i);
        if (pt.x >= r.left && pt.x < r.right) {
            *flags = HHT_ONHEADER;
            return i;
        }
    }
    *flags = HHT_NOWHERE;
    return -1;
}

std::string itemText(HeaderState& st, int index) {
    const HeaderItem& h = st.items[static_cast<std::size_t>(index)];
    return h.textCallback ? std::string() : h.text;
}

void paint(HeaderState& st, HDC dc) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    // WM_ERASEBKGND is answered without drawing, so the whole background has to be filled here.
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ oldFont = SelectObject(dc, fontOf(st));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int right = 0;
    for (int i : st.order) {
        RECT r = itemRect(st, i);
        // Recorded before empty items are skipped; after the loop it is the end of the last item,
        // where the blank remainder begins.
        right = r.right;
        if (r.right <= r.left)
            continue;
        // The item looks raised again while the pointer is off it, though the press is still under
        // way.
        const bool down = i == st.pressed && st.pressedIn;
        DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const HeaderItem& h = st.items[static_cast<std::size_t>(i)];
        // The contents move one pixel right and down with a pressed button.
        RECT t{r.left + 6 + (down ? 1 : 0), r.top + (down ? 1 : 0), r.right - 6, r.bottom};
        if ((h.fmt & HDF_IMAGE) && st.images) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(st.images, &cx, &cy);
            ImageList_Draw(st.images, h.image, dc, t.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
            // The text starts after the image, so alignment applies to the space that is left.
            t.left += cx + 4;
        }
        if (h.fmt & HDF_STRING) {
            const std::string text = itemText(st, i);
            UINT align = DT_LEFT;
            if ((h.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
                align = DT_RIGHT;
            else if ((h.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
                align = DT_CENTER;
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t,
                     align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
    // The strip past the last item is drawn as one more raised title, but it belongs to no item
    // and hits there report HHT_NOWHERE.
    if (right < client.right) {
        RECT rest{right, 0, client.right, client.bottom};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
    }
    SelectObject(dc, oldFont);
}

// Applies a change through HDN_ITEMCHANGING/HDN_ITEMCHANGED; false when the
// parent refuses or the item went away while it was asked.
bool changeItem(HeaderState& st, int index, const HDITEM& change) {
    // The parent is shown a copy, so values it writes into the record's fields are not applied.
    HDITEM asked = change;
    if (notifyParent(st, HDN_ITEMCHANGING, index, &asked) || st.dead || index >= headerCount(st))
        return false;
    // Taken only after the notification, because an insertion or deletion in the parent's handler
    // could have moved the items.
    HeaderItem& h = st.items[static_cast<std::size_t>(index)];
    if (change.mask & HDI_WIDTH)
        h.width = std::max(0, change.cxy);
    if (change.mask & HDI_TEXT) {
        // LPSTR_TEXTCALLBACK is a marker, not a string, so it is compared and never read.
        h.textCallback = change.pszText == LPSTR_TEXTCALLBACK;
        h.text = h.textCallback || !change.pszText
                     ? std::string()
                     : std::string(change.pszText, strnlen(change.pszText, kMaxHeaderText));
    }
    if (change.mask & HDI_FORMAT)
        h.fmt = change.fmt;
    if (change.mask & HDI_LPARAM)
        h.lParam = change.lParam;
    if (change.mask & HDI_IMAGE)
        h.image = change.iImage;
    if (change.mask & HDI_ORDER) {
        // The index is removed before it is put back, so the last valid place is count - 1. Moving
        // item 0 to place 2 in 0, 1, 2 gives 1, 2 and then 1, 2, 0.
        const int to = std::max(0, std::min(change.iOrder, headerCount(st) - 1));
        st.order.erase(std::find(st.order.begin(), st.order.end(), index));
        st.order.insert(st.order.begin() + to, index);
    }
    InvalidateRect(st.hwnd, nullptr, TRUE);
    // Reports the item as now stored, after clamping, rather than the change that was asked for.
    HDITEM done;
    describe(st, index, done);
    notifyParent(st, HDN_ITEMCHANGED, index, &done);
    return true;
}

// An index past the end appends, and the index really used is returned, or -1 on refusal. Unlike
// changeItem, this sends no notification.
int insertItem(HeaderState& st, int index, const HDITEM* item) {
    if (!item || index < 0 || headerCount(st) >= kMaxHeaderItems)
        return -1;
    index = std::min(index, headerCount(st));
    HeaderItem h;
    if (item->mask & HDI_WIDTH)
        h.width = std::max(0, item->cxy);
    if ((item->mask & HDI_TEXT) && item->pszText) {
        h.textCallback = item->pszText == LPSTR_TEXTCALLBACK;
        if (!h.textCallback)
            h.text.assign(item->pszText, strnlen(item->pszText, kMaxHeaderText));
    }
    if (item->mask & HDI_FORMAT)
        h.fmt = item->fmt;
    if (item->mask & HDI_LPARAM)
        h.lParam = item->lParam;
    if (item->mask & HDI_IMAGE)
        h.image = item->iImage;
    st.items.insert(st.items.begin() + index, h);
    // Items at or after the new one have moved up by one, so their entries are renumbered before
    // the new index joins. Inserting at 0 with the order 1, 0 gives 2, 1 and then, placed last, 2,
    // 1, 0.
    for (int& o : st.order)
        if (o >= index)
            ++o;
    // Without HDI_ORDER the new item goes to the far right, whatever its index.
    int place = (item->mask & HDI_ORDER) ? item->iOrder : static_cast<int>(st.order.size());
    place = std::max(0, std::min(place, static_cast<int>(st.order.size())));
    st.order.insert(st.order.begin() + place, index);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return index;
}

BOOL deleteItem(HeaderState& st, int index) {
    if (index < 0 || index >= headerCount(st))
        return FALSE;
    // A press or drag is dropped because its index may name another item after the deletion. Both
    // fields are cleared before the capture goes, so the WM_CAPTURECHANGED that follows finds
    // nothing to cancel.
    if (st.tracking >= 0 || st.pressed >= 0) {
        st.tracking = st.pressed = -1;
        if (GetCapture() == st.hwnd)
            ReleaseCapture();
    }
    st.items.erase(st.items.begin() + index);
    st.order.erase(std::find(st.order.begin(), st.order.end(), index));
    // Closes the gap in the numbering: deleting item 1 from the order 2, 1, 0 leaves 2, 0, which
    // becomes 1, 0.
    for (int& o : st.order)
        if (o > index)
            --o;
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL getItem(HeaderState& st, int index, HDITEM* item) {
    if (!item || index < 0 || index >= headerCount(st))
        return FALSE;
    // The caller's mask chooses which fields are written; the others keep what the caller had in
    // them.
    const UINT mask = item->mask;
    HDITEM full;
    describe(st, index, full);
    if (mask & HDI_WIDTH)
        item->cxy = full.cxy;
    if (mask & HDI_FORMAT)
        item->fmt = full.fmt;
    if (mask & HDI_LPARAM)
        item->lParam = full.lParam;
    if (mask & HDI_IMAGE)
        item->iImage = full.iImage;
    if (mask & HDI_ORDER)
        item->iOrder = full.iOrder;
    if ((mask & HDI_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACK && item->cchTextMax > 0) {
        const HeaderItem& h = st.items[static_cast<std::size_t>(index)];
        // One byte of the buffer is kept for the terminator: "Column" in a buffer of 5 comes back
        // as "Colu".
        const std::size_t k = std::min<std::size_t>(h.text.size(), static_cast<std::size_t>(item->cchTextMax) - 1);
        std::memcpy(item->pszText, h.text.data(), k);
        item->pszText[k] = 0;
    }
    return TRUE;
}

// Needs a drag under way, as it measures from the tracked item's left edge. For an item from 100
// to 150 pressed at 148 the offset is -2, so the pointer at 178 gives 178 + 2 - 100 = 80. Dragging
// past the left edge gives 0.
int trackedWidth(const HeaderState& st, int x) {
    const RECT r = itemRect(st, st.tracking);
    return std::max(0, x - st.trackOffset - r.left);
}

// The one way out of a drag, whether finished or cancelled; without a drag it does nothing.
void endTrack(HeaderState& st, int x, bool cancel) {
    const int index = st.tracking;
    if (index < 0)
        return;
    // Worked out before `tracking` is cleared, because trackedWidth reads it.
    const int width = cancel || index >= headerCount(st) ? st.trackStart : trackedWidth(st, x);
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here. Otherwise a finished
    // drag would be cancelled from inside its own ending.
    st.tracking = -1;
    if (GetCapture() == st.hwnd)
        ReleaseCapture();
    if (index >= headerCount(st))
        return;
    HDITEM item;
    describe(st, index, item);
    item.mask = HDI_WIDTH;
    item.cxy = width;
    notifyParent(st, HDN_ENDTRACK, index, &item);
    if (st.dead || index >= headerCount(st))
        return;
    // With HDS_FULLDRAG the moves may already have set the final width, and then no further
    // changing/changed pair is sent.
    if (st.items[static_cast<std::size_t>(index)].width != width || cancel) {
        if (cancel) {
            // A cancelled drag puts the old width back directly, so the parent cannot refuse it.
            // It still hears HDN_ENDTRACK, carrying the starting width.
            st.items[static_cast<std::size_t>(index)].width = st.trackStart;
            InvalidateRect(st.hwnd, nullptr, TRUE);
        } else {
            changeItem(st, index, item);
        }
    }
}

void onButtonDown(HeaderState& st, POINT pt, bool dbl) {
    UINT flags = 0;
    const int index = hitTest(st, pt, &flags);
    if (index < 0)
        return;
    if (flags & HHT_ONDIVIDER) {
        // The second press of a double click only notifies; it starts no drag.
        if (dbl) {
            HDITEM item;
            describe(st, index, item);
            notifyParent(st, HDN_DIVIDERDBLCLICK, index, &item);
            return;
        }
        HDITEM item;
        describe(st, index, item);
        if (notifyParent(st, HDN_BEGINTRACK, index, &item) || st.dead || index >= headerCount(st))
            return;
        st.tracking = index;
        st.trackStart = st.items[static_cast<std::size_t>(index)].width;
        // Remembering how far from the edge the press landed keeps the divider from jumping to the
        // pointer on the first move.
        st.trackOffset = pt.x - itemRect(st, index).right;
        SetCapture(st.hwnd);
        return;
    }
    // Dividers are handled above, so they can be dragged without HDS_BUTTONS too.
    if (!(headerStyle(st) & HDS_BUTTONS))
        return;
    // Leaves `pressed` unset, so the release after a double click sends no HDN_ITEMCLICK.
    if (dbl) {
        HDITEM item;
        describe(st, index, item);
        notifyParent(st, HDN_ITEMDBLCLICK, index, &item);
        return;
    }
    st.pressed = index;
    st.pressedIn = true;
    SetCapture(st.hwnd);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void onMouseMove(HeaderState& st, POINT pt) {
    if (st.tracking >= 0) {
        const int index = st.tracking;
        HDITEM item;
        describe(st, index, item);
        item.mask = HDI_WIDTH;
        item.cxy = trackedWidth(st, pt.x);
        // A non-zero answer ends the drag at the present pointer position, not as a cancellation.
        if (notifyParent(st, HDN_TRACK, index, &item)) {
            if (!st.dead)
                endTrack(st, pt.x, false);
            return;
        }
        // The handler may have ended this drag, for instance by deleting an item, and then the
        // width must not be applied.
        if (st.dead || st.tracking != index)
            return;
        if (headerStyle(st) & HDS_FULLDRAG)
            changeItem(st, index, item);
        return;
    }
    if (st.pressed >= 0) {
        UINT flags = 0;
        // The divider zone counts as outside, so letting go there is no click. The header is
        // repainted only when this state flips.
        const bool in = hitTest(st, pt, &flags) == st.pressed && (flags & HHT_ONHEADER);
        if (in != st.pressedIn) {
            st.pressedIn = in;
            InvalidateRect(st.hwnd, nullptr, TRUE);
        }
    }
}

void onButtonUp(HeaderState& st, POINT pt) {
    if (st.tracking >= 0) {
        endTrack(st, pt.x, false);
        return;
    }
    if (st.pressed < 0)
        return;
    // Both are copied first, because the press is cleared before the capture is released and
    // WM_CAPTURECHANGED must find none.
    const int index = st.pressed;
    const bool in = st.pressedIn;
    st.pressed = -1;
    if (GetCapture() == st.hwnd)
        ReleaseCapture();
    InvalidateRect(st.hwnd, nullptr, TRUE);
    // Tested again, since releasing the capture sends messages before this point.
    if (in && index < headerCount(st)) {
        HDITEM item;
        describe(st, index, item);
        notifyParent(st, HDN_ITEMCLICK, index, &item);
    }
}

// Only computes the placement: the caller gets a WINDOWPOS to apply, and its rectangle is reduced
// to what remains below. With a height of 21, an area 200 wide and 100 high gives a header of 200
// by 21, and the area's top moves down by 21. A hidden header leaves the area unchanged.
BOOL layout(HeaderState& st, HDLAYOUT* lay) {
    if (!lay || !lay->prc || !lay->pwpos)
        return FALSE;
    int height = 0;
    if (!(headerStyle(st) & HDS_HIDDEN))
        height = controlFontHeight(st.hwnd, fontOf(st)) + 8;
    RECT& r = *lay->prc;
    WINDOWPOS& wp = *lay->pwpos;
    wp.hwnd = st.hwnd;
    wp.hwndInsertAfter = nullptr;
    wp.x = r.left;
    wp.y = r.top;
    wp.cx = r.right - r.left;
    wp.cy = height;
    wp.flags = 0;
    r.top += height;
    return TRUE;
}

LRESULT handle(HeaderState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    // Taken for every message but meaningful only for the mouse ones, where lParam packs signed
    // coordinates. Under capture these can be negative.
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return paintControl(st, paint);
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wParam);
        InvalidateRect(st.hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    case WM_LBUTTONDOWN: onButtonDown(st, at, false); return 0;
    case WM_LBUTTONDBLCLK: onButtonDown(st, at, true); return 0;
    case WM_MOUSEMOVE: onMouseMove(st, at); return 0;
    case WM_LBUTTONUP: onButtonUp(st, at); return 0;
    case WM_KEYDOWN:
        // The position does not matter when cancelling, so 0 is passed.
        if (wParam == VK_ESCAPE && st.tracking >= 0)
            endTrack(st, 0, true);
        return 0;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining the capture; taking it again for the header itself
        // cancels nothing. The header's own releases reach this point too, with the drag or press
        // already cleared.
        if (reinterpret_cast<HWND>(lParam) != st.hwnd) {
            if (st.tracking >= 0)
                endTrack(st, 0, true);
            if (st.pressed >= 0) {
                st.pressed = -1;
                InvalidateRect(st.hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case HDM_GETITEMCOUNT: return headerCount(st);
    case HDM_INSERTITEM: return insertItem(st, static_cast<int>(wParam), reinterpret_cast<const HDITEM*>(lParam));
    case HDM_DELETEITEM: return deleteItem(st, static_cast<int>(wParam));
    case HDM_GETITEM: return getItem(st, static_cast<int>(wParam), reinterpret_cast<HDITEM*>(lParam));
    case HDM_SETITEM: {
        const int index = static_cast<int>(wParam);
        const auto* item = reinterpret_cast<const HDITEM*>(lParam);
        if (!item || index < 0 || index >= headerCount(st))
            return FALSE;
        return changeItem(st, index, *item) ? TRUE : FALSE;
    }
    case HDM_LAYOUT: return layout(st, reinterpret_cast<HDLAYOUT*>(lParam));
    case HDM_HITTEST: {
        auto* hi = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!hi)
            return -1;
        hi->iItem = hitTest(st, hi->pt, &hi->flags);
        return hi->iItem;
    }
    case HDM_GETITEMRECT: {
        const int index = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= headerCount(st))
            return FALSE;
        *r = itemRect(st, index);
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = st.images;
        st.images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(st.hwnd, nullptr, TRUE);
        // The previous list goes back to the caller and is not destroyed here.
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(st.images);
    case HDM_ORDERTOINDEX: {
        const auto order = static_cast<std::size_t>(wParam);
        // A place outside the order is returned unchanged.
        return order < st.order.size() ? st.order[order] : static_cast<LRESULT>(wParam);
    }
    case HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        // The count must match exactly, so a caller with an outdated number of items gets nothing
        // written.
        if (!out || static_cast<std::size_t>(wParam) != st.order.size())
            return FALSE;
        std::copy(st.order.begin(), st.order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        const auto* in = reinterpret_cast<const int*>(lParam);
        if (!in || static_cast<std::size_t>(wParam) != st.order.size())
            return FALSE;
        // Refused unless it names every item once.
        std::vector<int> next(in, in + st.order.size());
        // Sorting a copy and comparing it with 0, 1, 2 and so on proves the permutation: 2, 0, 1
        // passes, while 0, 0, 2 fails at the second entry. The present order stays in force until
        // the check is over.
        std::vector<int> sorted = next;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i] != static_cast<int>(i))
                return FALSE;
        st.order = std::move(next);
        InvalidateRect(st.hwnd, nullptr, TRUE);
        return TRUE;
    }
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

}  // namespace

// runControl supplies the HeaderState that `handle` works on, so the handlers below it never look
// the state up from the window.
LRESULT headerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<HeaderState>(hwnd, message, wParam, lParam, &handle);
}

void registerHeaderClass() { registerControlClass(WC_HEADER, &headerWindowProc, nullptr); }

}  // namespace win
