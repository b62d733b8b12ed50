/*
 * Lays out, draws and runs tabs above a display area. Messages arrive at handle with the control's
 * TabControl record; changes to labels, images, sizes or the selection end in redraw, which runs
 * layout and invalidates the window. layout alone works out rowHeight, rows and the tabs'
 * rectangles, and painting, hit testing and adjustRect use those results as they stand. cur and
 * focus are indexes into items or -1, and cur must be valid before layout runs. User input selects
 * through choose, which notifies the parent; TCM_SETCURSEL goes through setCurSel, which does not.
 */
#include "platform/comctl/tab/TabControl.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/comctl/tooltip/ControlTips.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace win {

namespace {

// Also the room the selected tab grows into: laid out at 2, 2 it is painted from 0, 0.
constexpr int kEdge = 2;       // tabs start this far in from the left and top
constexpr int kButtonGap = 3;  // between TCS_BUTTONS buttons and their rows
constexpr int kBorder = 4;     // the display area's frame inside the window
constexpr int kMaxTabs = 0x7fff;

struct TabItem {
    std::string text;
    // Negative for no image; layout then reserves no width for one.
    int image = -1;
    LPARAM param = 0;
    // The row from the left-to-right pass, before layout turns the rows to bring the selected one
    // last.
    int row = 0;
    // Client coordinates, without the enlargement paintTab gives the selected tab.
    RECT rect{};
};

// The record behind one tab control.
struct TabControl {
    HWND hwnd = nullptr;
    std::vector<TabItem> items;
    // The selected tab, or -1 for none, as after that tab is deleted.
    int cur = -1;
    int focus = -1;
    // At least 1, even without tabs.
    int rows = 1;
    int rowHeight = 0;
    SIZE fixed{0, 0};  // TCM_SETITEMSIZE; 0 for "from the label"
    SIZE padding{6, 3};
    HFONT font = nullptr;  // the caller's (WM_SETFONT), never deleted here
    HIMAGELIST images = nullptr;
    bool focused = false;
    HWND tip = nullptr;                    // TCS_TOOLTIPS: the tabs' tips
    std::vector<ControlTipTool> tipTools;  // the tabs with a tool
    int busy = 0;
    // Checked after calls that let other windows' handlers run, since those may destroy the
    // control.
    bool dead = false;
};

DWORD tabStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool buttons(const TabControl& st) { return (tabStyle(st.hwnd) & TCS_BUTTONS) != 0; }

HGDIOBJ fontOf(const TabControl& st) {
    return st.font ? static_cast<HGDIOBJ>(st.font) : GetStockObject(DEFAULT_GUI_FONT);
}

// Zero without an image list, so the text alone then sets the row height.
SIZE imageSize(const TabControl& st) {
    int cx = 0, cy = 0;
    if (st.images)
        ImageList_GetIconSize(st.images, &cx, &cy);
    return SIZE{cx, cy};
}

// Places every tab: widths from the labels (or the fixed width), rows when
// multi-line, the selected tab's row next to the display area.
void layout(TabControl& st) {
    RECT client;
    GetClientRect(st.hwnd, &client);
    HDC dc = GetDC(st.hwnd);
    HGDIOBJ old = SelectObject(dc, fontOf(st));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const SIZE img = imageSize(st);
    // Text 13 high, images 16 high and a padding of 3 give 16 + 6 = 22; a fixed height overrides
    // this.
    st.rowHeight = st.fixed.cy > 0 ? st.fixed.cy : std::max<int>(tm.tmHeight, img.cy) + 2 * st.padding.cy;
    const DWORD style = tabStyle(st.hwnd);
    const int gap = buttons(st) ? kButtonGap : 0;
    const int start = buttons(st) ? 0 : kEdge;
    const int limit = client.right - (buttons(st) ? 0 : kEdge);
    int x = start;
    int row = 0;
    std::vector<int> widths;
    for (TabItem& item : st.items) {
        int w;
        if ((style & TCS_FIXEDWIDTH) && st.fixed.cx > 0) {
            w = st.fixed.cx;
        } else {
            SIZE ext{0, 0};
            GetTextExtentPoint32(dc, item.text.c_str(), static_cast<int>(item.text.size()), &ext);
            // Has to agree with the steps paintTab takes across the tab: padding 6, image 16,
            // padding 6, text 40 and padding 6 make 74.
            w = ext.cx + 2 * st.padding.cx;
            if (st.images && item.image >= 0)
                w += img.cx + st.padding.cx;
        }
        // At a client width of 200, three tabs of 80 start at 2 and 82, and the third would end at
        // 242, past the limit of 198, so it opens row 1. The test x > start keeps a tab wider than
        // the window from leaving an empty row before it.
        if ((style & TCS_MULTILINE) && x > start && x + w > limit) {
            ++row;
            x = start;
        }
        item.row = row;
        item.rect = RECT{x, 0, x + w, st.rowHeight};
        x += w + gap;
    }
    SelectObject(dc, old);
    ReleaseDC(st.hwnd, dc);
    st.rows = row + 1;
    // cur is used unchecked here, so callers correct it before layout. With none selected the rows
    // keep their order.
    const int selRow = st.cur >= 0 ? st.items[static_cast<std::size_t>(st.cur)].row : st.rows - 1;
    for (TabItem& item : st.items) {
        // Turns the rows in a circle until the selected one is lowest. With 3 rows and the
        // selection in row 0, rows 0, 1 and 2 are shown as 2, 0 and 1.
        const int shown = (item.row + st.rows - 1 - selRow) % st.rows;
        const int top = (buttons(st) ? 0 : kEdge) + shown * (st.rowHeight + gap);
        item.rect.top = top;
        item.rect.bottom = top + st.rowHeight;
    }
    // Comes after the rows are turned, since the tools carry the final rectangles.
    if (st.tip) {
        // One tool per tab, its id the tab's index, asking the parent for its text.
        std::vector<ControlTipTool> tools(st.items.size());
        for (std::size_t i = 0; i < st.items.size(); ++i) {
            tools[i].id = i;
            tools[i].rect = st.items[i].rect;
        }
        setControlTipTools(st.tip, st.hwnd, tools, &st.tipTools);
    }
}

// Height of the band of tabs above the display area.
int bandHeight(const TabControl& st) {
    // rows is 1 even without tabs, so the empty case is told apart here; the display area then
    // starts at the top.
    if (st.items.empty())
        return 0;
    // Two rows of 22 make 2 * 25 = 50 as buttons, whose gap also follows the last row, and 2 + 44
    // = 46 as tabs.
    if (buttons(st))
        return st.rows * (st.rowHeight + kButtonGap);
    return kEdge + st.rows * st.rowHeight;
}

void redraw(TabControl& st) {
    layout(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

// Waits for the parent's answer. Without a parent the answer is 0, which choose takes as consent.
// The parent may change or destroy the control meanwhile, so choose looks at dead and the index
// again.
LRESULT notify(TabControl& st, UINT code) {
    HWND parent = GetParent(st.hwnd);
    if (!parent)
        return 0;
    NMHDR hdr;
    hdr.hwndFrom = st.hwnd;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
    hdr.code = code;
    return SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// A selection the user asks for: TCN_SELCHANGING may refuse it.
void choose(TabControl& st, int index) {
    if (index < 0 || index >= static_cast<int>(st.items.size()) || index == st.cur)
        return;
    if (notify(st, TCN_SELCHANGING) != 0 || st.dead)
        return;
    if (index >= static_cast<int>(st.items.size()))
        return;  // the parent removed tabs while it heard the request
    // Set between the two notices: TCM_GETCURSEL answers the old tab during TCN_SELCHANGING and
    // the new one during TCN_SELCHANGE.
    st.cur = index;
    st.focus = index;
    redraw(st);
    raiseItemSelected(st.hwnd, index + 1);
    // Comes last, so that the record is not used here after the parent has run.
    notify(st, TCN_SELCHANGE);
}

int hitTest(const TabControl& st, POINT p, UINT* flags) {
    for (std::size_t i = 0; i < st.items.size(); ++i) {
        const RECT& r = st.items[i].rect;
        // Right and bottom are exclusive, so where two tabs meet at x = 82 the point belongs to
        // the second.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            // Given for the whole tab, image and padding included.
            if (flags)
                *flags = TCHT_ONITEMLABEL;
            return static_cast<int>(i);
        }
    }
    if (flags)
        *flags = TCHT_NOWHERE;
    return -1;
}

void paintTab(TabControl& st, HDC dc, int index) {
    const TabItem& item = st.items[static_cast<std::size_t>(index)];
    RECT r = item.rect;
    const bool selected = index == st.cur;
    if (buttons(st)) {
        DrawEdge(dc, &r, selected ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    } else {
        // Grows the selected tab by 2 over its neighbours and by 1 downwards, over the top line of
        // the frame that paint puts at bandHeight.
        if (selected)
            r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        RECT edge = r;
        // Without a bottom edge the selected tab opens into the display area.
        DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_ADJUST);
        r = edge;
    }
    int x = r.left + st.padding.cx;
    if (st.images && item.image >= 0) {
        const SIZE img = imageSize(st);
        ImageList_Draw(st.images, item.image, dc, x, r.top + (r.bottom - r.top - img.cy) / 2, ILD_TRANSPARENT);
        x += img.cx + st.padding.cx;
    }
    RECT text{x, r.top, r.right - st.padding.cx, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(st.hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(dc, item.text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (st.focused && index == st.focus && !(tabStyle(st.hwnd) & TCS_FOCUSNEVER) &&
        !(SendMessage(st.hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        RECT f{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        DrawFocusRect(dc, &f);
    }
}

void paint(TabControl& st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    RECT client;
    GetClientRect(st.hwnd, &client);
    // WM_ERASEBKGND paints nothing, so the whole background is filled here.
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ old = SelectObject(dc, fontOf(st));
    // Drawn before the tabs, so that the selected one can cover its part of the frame's top line.
    // Buttons have no frame.
    if (!buttons(st)) {
        RECT body = client;
        body.top += bandHeight(st);
        DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    }
    for (int i = 0; i < static_cast<int>(st.items.size()); ++i)
        if (i != st.cur)
            paintTab(st, dc, i);
    if (st.cur >= 0)
        paintTab(st, dc, st.cur);  // over its neighbours and the frame's top line
    SelectObject(dc, old);
    EndPaint(st.hwnd, &ps);
}

// Changes just the fields named in the mask, so TCM_SETITEM can replace a label and leave the
// image. TCIF_TEXT with a null pointer keeps the old text.
void writeItem(TabItem& item, const TCITEM& in) {
    if ((in.mask & TCIF_TEXT) && in.pszText)
        item.text = in.pszText;
    if (in.mask & TCIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & TCIF_PARAM)
        item.param = in.lParam;
}

LRESULT insertItem(TabControl& st, WPARAM where, const TCITEM* in) {
    const int index = static_cast<int>(where);
    if (!in || index < 0 || static_cast<int>(st.items.size()) >= kMaxTabs)
        return -1;
    // An index past the end appends: 10 with 3 tabs becomes 3.
    const int at = std::min(index, static_cast<int>(st.items.size()));
    TabItem item;
    writeItem(item, *in);
    st.items.insert(st.items.begin() + at, item);
    // cur and focus move along when the new tab lands at or before them, so they keep naming the
    // same tabs: cur 1 becomes 2 after an insert at 1. The parent gets no notice of this.
    if (st.cur < 0)
        st.cur = 0;  // the first tab is selected when it arrives
    else if (at <= st.cur)
        ++st.cur;
    if (st.focus < 0)
        st.focus = st.cur;
    else if (at <= st.focus)
        ++st.focus;
    redraw(st);
    return at;
}

// Removing the selected tab leaves none selected; the owner chooses the
// next (a property sheet activates a neighbour before it removes a page).
LRESULT deleteItem(TabControl& st, WPARAM where) {
    const int index = static_cast<int>(where);
    if (index < 0 || index >= static_cast<int>(st.items.size()))
        return FALSE;
    st.items.erase(st.items.begin() + index);
    // Keeps an index on its tab after the erase: deleting tab 0 turns 2 into 1, deleting tab 2
    // turns 2 into -1. This has to come before redraw, whose layout looks up the selected item.
    auto shift = [&](int& v) {
        if (v == index)
            v = -1;
        else if (v > index)
            --v;
    };
    shift(st.cur);
    shift(st.focus);
    redraw(st);
    return TRUE;
}

LRESULT getItem(const TabControl& st, WPARAM where, TCITEM* out) {
    const int index = static_cast<int>(where);
    if (!out || index < 0 || index >= static_cast<int>(st.items.size()))
        return FALSE;
    const TabItem& item = st.items[static_cast<std::size_t>(index)];
    if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        // cchTextMax counts the terminator, so a size of 4 gets at most 3 chars of the label.
        const std::size_t n = std::min(item.text.size(), static_cast<std::size_t>(out->cchTextMax - 1));
        item.text.copy(out->pszText, n);
        out->pszText[n] = '\0';
    }
    if (out->mask & TCIF_IMAGE)
        out->iImage = item.image;
    if (out->mask & TCIF_PARAM)
        out->lParam = item.param;
    return TRUE;
}

// Answers the tab selected before, or -1 if there was none or the index is refused. Unlike choose
// it sends no TCN_ notices, so the parent cannot refuse the change.
LRESULT setCurSel(TabControl& st, WPARAM where) {
    const int index = static_cast<int>(where);
    const int old = st.cur;
    if (index < 0 || index >= static_cast<int>(st.items.size()))
        return -1;
    st.cur = index;
    st.focus = index;
    redraw(st);
    if (old != index)
        raiseItemSelected(st.hwnd, index + 1);
    return old;
}

// wParam FALSE: the window rectangle becomes the display area; TRUE: the
// display area becomes the window rectangle it needs.
LRESULT adjustRect(const TabControl& st, WPARAM larger, RECT* r) {
    if (!r)
        return 0;
    // Taken from the latest layout, so the number of rows is that of the control's present width,
    // whatever width r has.
    const int band = bandHeight(st);
    const int side = buttons(st) ? 0 : kBorder;
    const int top = band + (buttons(st) ? 0 : kBorder);
    // One row of 22 makes a band of 24, so top is 28 and side 4. A window of 0, 0, 200, 100 gives
    // a display area of 4, 28, 196, 96, and the other sign turns that back into the window.
    const int sign = larger ? -1 : 1;
    r->left += sign * side;
    r->right -= sign * side;
    r->top += sign * top;
    r->bottom -= sign * side;
    return 0;
}

void onKeyDown(TabControl& st, WPARAM vk) {
    if (st.items.empty())
        return;
    const int n = static_cast<int>(st.items.size());
    // With none selected, moves count from tab 0.
    const int from = st.cur < 0 ? 0 : st.cur;
    switch (static_cast<int>(vk)) {
    // Arrows stop at the ends, where choose finds the tab already selected and does nothing.
    case VK_LEFT:
    case VK_UP: choose(st, std::max(0, from - 1)); break;
    case VK_RIGHT:
    case VK_DOWN: choose(st, std::min(n - 1, from + 1)); break;
    case VK_HOME: choose(st, 0); break;
    case VK_END: choose(st, n - 1); break;
    case VK_TAB:
        // Ctrl+Tab wraps round. With 3 tabs, forward from 2 gives 3 % 3 = 0 and back from 0 gives
        // 2 % 3 = 2; adding n - 1 rather than taking 1 away keeps the sum from going negative.
        if (GetKeyState(VK_CONTROL) < 0)
            choose(st, GetKeyState(VK_SHIFT) < 0 ? (from + n - 1) % n : (from + 1) % n);
        break;
    default: break;
    }
}

void onButtonDown(TabControl& st, LPARAM lParam) {
    const int index = hitTest(st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr);
    if (index < 0)
        return;
    if (!(tabStyle(st.hwnd) & TCS_FOCUSNEVER) && GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    // SetFocus sends its messages at once, and their handlers may have ended the control. choose
    // checks the index against the tabs that are left.
    if (!st.dead)
        choose(st, index);
}

LRESULT handle(TabControl& st, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT tipAnswer = 0;
    const bool tips = (tabStyle(st.hwnd) & TCS_TOOLTIPS) != 0;
    if (controlTipMessage(&st.tip, st.hwnd, tips, message, wParam, lParam, &tipAnswer))
        return tipAnswer;
    switch (message) {
    case WM_CREATE: layout(st); return 0;
    case TCM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(st.tip);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(st); return 0;
    case WM_SIZE: redraw(st); return 0;
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wParam);
        layout(st);
        // layout has run either way, since the rectangles depend on the font; lParam decides about
        // repainting alone.
        if (lParam)
            InvalidateRect(st.hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        st.focused = message == WM_SETFOCUS;
        InvalidateRect(st.hwnd, nullptr, FALSE);
        return 0;
    // Asks for Tab just while Ctrl is down, for the Ctrl+Tab of onKeyDown; a plain Tab stays with
    // the dialog and moves the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (GetKeyState(VK_CONTROL) < 0 ? DLGC_WANTTAB : 0);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: onButtonDown(st, lParam); return 0;
    case WM_KEYDOWN: onKeyDown(st, wParam); return 0;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(st.images);
    case TCM_SETIMAGELIST: {
        // The earlier list goes back to the caller and is not destroyed here.
        HIMAGELIST old = st.images;
        st.images = reinterpret_cast<HIMAGELIST>(lParam);
        redraw(st);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(st.items.size());
    case TCM_GETITEM: return getItem(st, wParam, reinterpret_cast<TCITEM*>(lParam));
    case TCM_SETITEM: {
        const int index = static_cast<int>(wParam);
        const auto* in = reinterpret_cast<const TCITEM*>(lParam);
        if (!in || index < 0 || index >= static_cast<int>(st.items.size()))
            return FALSE;
        writeItem(st.items[static_cast<std::size_t>(index)], *in);
        redraw(st);
        return TRUE;
    }
    case TCM_INSERTITEM: return insertItem(st, wParam, reinterpret_cast<const TCITEM*>(lParam));
    case TCM_DELETEITEM: return deleteItem(st, wParam);
    case TCM_DELETEALLITEMS:
        st.items.clear();
        // Has to come before redraw, as layout would look up cur in the empty list.
        st.cur = st.focus = -1;
        redraw(st);
        return TRUE;
    case TCM_GETITEMRECT: {
        const int index = static_cast<int>(wParam);
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || index < 0 || index >= static_cast<int>(st.items.size()))
            return FALSE;
        *out = st.items[static_cast<std::size_t>(index)].rect;
        return TRUE;
    }
    case TCM_GETCURSEL: return st.cur;
    case TCM_SETCURSEL: return setCurSel(st, wParam);
    case TCM_GETCURFOCUS: return st.focus;
    // Moves the selection as well, since focus and cur are set together.
    case TCM_SETCURFOCUS: setCurSel(st, wParam); return 0;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        return info ? hitTest(st, info->pt, &info->flags) : -1;
    }
    case TCM_ADJUSTRECT: return adjustRect(st, wParam, reinterpret_cast<RECT*>(lParam));
    case TCM_SETITEMSIZE: {
        // Read before redraw lays the tabs out anew: the laid-out width of tab 0 and the row
        // height, not the fixed size given earlier.
        const SIZE old{st.items.empty() ? 0 : st.items[0].rect.right - st.items[0].rect.left, st.rowHeight};
        // The width is in the low word and the height in the high word: 0x00140050 is 80 by 20. A
        // 0 goes back to measuring the label, and the width counts only with TCS_FIXEDWIDTH.
        st.fixed = SIZE{static_cast<LONG>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                        static_cast<LONG>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
        redraw(st);
        return MAKELPARAM(old.cx, old.cy);
    }
    case TCM_SETPADDING:
        // Packed like the item size, x in the low word. It widens tabs sized by their labels; in
        // fixed ones it still moves the image and text.
        st.padding = SIZE{static_cast<LONG>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                          static_cast<LONG>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
        redraw(st);
        return 0;
    case TCM_GETROWCOUNT: return st.rows;
    default: break;
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT tabControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<TabControl>(hwnd, message, wParam, lParam, &handle);
}

void registerTabControlClass() {
    registerControlClass(WC_TABCONTROL, &tabControlWindowProc, LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace win
