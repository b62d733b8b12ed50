/*
 * Runs the list box control: it stores the items, tracks selection, caret, anchor and scroll
 * position, and reports to the parent window. Messages enter through listBoxWindowProc, which
 * finds the window's ListBoxState, and pass to handle() for window messages and on to
 * handleListMessage() for the LB_ ones. Keys, typed letters and clicks meet in userSelect(), the
 * one place that sends LBN_SELCHANGE; the LB_ messages change the same state without that
 * notification. Messages to the parent are sent synchronously, and the parent may change the list
 * or destroy the window meanwhile, so code that goes on afterwards checks st.dead.
 */
#include "platform/comctl/listbox/ListBox.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/comctl/listbox/ListBoxState.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace win {

namespace {

constexpr DWORD kTypeAheadPause = 1000;  // ms between letters that still add up

int lowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Compares without regard to ASCII case; other bytes compare as they are.
int compareNoCase(const std::string& a, const std::string& b) {
    // The shared length decides first and the shorter string sorts first on a tie: "Ab" against
    // "abc" gives -1. The unsigned casts make bytes from 0x80 up sort after ASCII instead of as
    // negative numbers.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = lowerAscii(static_cast<unsigned char>(a[i]));
        const int y = lowerAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The size test comes first, so a text shorter than the prefix never matches. An empty prefix
// matches any text.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

UINT controlId(const ListBoxState& st) { return static_cast<UINT>(GetDlgCtrlID(st.hwnd)); }

// Selection changes and double clicks need LBS_NOTIFY; other codes, such as the focus ones, go out
// regardless. The parent's handler runs before this returns.
void notify(ListBoxState& st, WORD code) {
    if ((code == LBN_SELCHANGE || code == LBN_DBLCLK) && !(listStyle(st) & LBS_NOTIFY))
        return;
    HWND parent = GetParent(st.hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(controlId(st)), code),
                    reinterpret_cast<LPARAM>(st.hwnd));
}

// A list that is not owner-drawn stays silent for an item whose data is zero, as there is nothing
// attached for the parent to release. Owner-drawn lists report every item passed here.
void sendDeleteItem(ListBoxState& st, UINT index, ULONG_PTR data) {
    if (!ownerDrawn(st) && data == 0)
        return;
    HWND parent = GetParent(st.hwnd);
    if (!parent)
        return;
    DELETEITEMSTRUCT d;
    d.CtlType = ODT_LISTBOX;
    d.CtlID = controlId(st);
    d.itemID = index;
    d.hwndItem = st.hwnd;
    d.itemData = data;
    SendMessage(parent, WM_DELETEITEM, static_cast<WPARAM>(d.CtlID), reinterpret_cast<LPARAM>(&d));
}

int measureItem(ListBoxState& st, UINT index, ULONG_PTR data) {
    HWND parent = GetParent(st.hwnd);
    MEASUREITEMSTRUCT m;
    m.CtlType = ODT_LISTBOX;
    m.CtlID = controlId(st);
    m.itemID = index;
    // The current row height goes in as the default, so a parent that ignores the message leaves
    // it as it was.
    m.itemHeight = static_cast<UINT>(st.itemHeight);
    m.itemData = data;
    RECT r;
    GetClientRect(st.hwnd, &r);
    m.itemWidth = static_cast<UINT>(std::max<LONG>(0, r.right));
    if (parent)
        SendMessage(parent, WM_MEASUREITEM, static_cast<WPARAM>(m.CtlID), reinterpret_cast<LPARAM>(&m));
    // The lower bound keeps a zero answer from becoming the row height, by which fitRows divides;
    // the range is the one setItemHeight accepts.
    return std::clamp<int>(static_cast<int>(m.itemHeight), 1, 255);
}

// Where a new item goes in a sorted list: before the first item that sorts
// after it.
std::size_t sortedPlace(ListBoxState& st, const std::string& text, ULONG_PTR data) {
    if (hasStrings(st)) {
        std::size_t i = 0;
        // Equal texts count as sorting before the new one, so duplicates keep their order of
        // arrival: "b" added to "a", "B", "c" goes to index 2.
        while (i < st.items.size() && compareNoCase(st.items[i].text, text) <= 0)
            ++i;
        return i;
    }
    HWND parent = GetParent(st.hwnd);
    std::size_t lo = 0, hi = st.items.size();
    // Without strings only the parent can compare, so a binary search asks it about one middle
    // item at a time. A negative answer puts the new item before that one; zero or more puts it
    // after. With no parent the item goes to the end.
    while (lo < hi && parent) {
        const std::size_t mid = (lo + hi) / 2;
        COMPAREITEMSTRUCT c;
        c.CtlType = ODT_LISTBOX;
        c.CtlID = controlId(st);
        c.hwndItem = st.hwnd;
        // The new item has no index yet, so -1 stands in for it and the parent compares by the
        // data.
        c.itemID1 = static_cast<UINT>(-1);
        c.itemData1 = data;
        c.itemID2 = static_cast<UINT>(mid);
        c.itemData2 = st.items[mid].data;
        const LRESULT order =
            SendMessage(parent, WM_COMPAREITEM, static_cast<WPARAM>(c.CtlID), reinterpret_cast<LPARAM>(&c));
        if (st.dead)
            return 0;
        if (order < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return parent ? lo : st.items.size();
}

// Shared by LB_ADDSTRING, which passes index -1 and allows sorting, and LB_INSERTSTRING, whose
// index holds even in a sorted list. What lParam means depends on the list: a text pointer when it
// keeps strings, otherwise the item's data.
LRESULT insertItem(ListBoxState& st, std::intptr_t index, LPARAM lParam, bool sorted) {
    ListItem item;
    if (hasStrings(st)) {
        const char* text = reinterpret_cast<const char*>(lParam);
        item.text = text ? text : "";
    } else {
        item.data = static_cast<ULONG_PTR>(lParam);
    }
    std::size_t at;
    if (sorted && (listStyle(st) & LBS_SORT))
        at = sortedPlace(st, item.text, item.data);
    else if (index < 0 || static_cast<std::size_t>(index) >= st.items.size())
        at = index < 0 || static_cast<std::size_t>(index) == st.items.size() ? st.items.size() : SIZE_MAX;
    else
        at = static_cast<std::size_t>(index);
    // Sorting may have asked the parent, which can destroy the window; the place found is then
    // meaningless.
    if (st.dead)
        return LB_ERR;
    if (at == SIZE_MAX)
        return LB_ERR;
    item.height = st.itemHeight;
    st.items.insert(st.items.begin() + static_cast<std::ptrdiff_t>(at), item);
    // Indexes at or behind the new item move up by one so that they still name the same items. A
    // current of -1 is below every place and stays.
    if (st.current >= static_cast<long>(at))
        ++st.current;
    // The caret of an empty list is already 0, so the first item takes it over without a shift.
    if (st.caret >= static_cast<long>(at) && st.items.size() > 1)
        ++st.caret;
    if (st.anchor >= static_cast<long>(at) && st.items.size() > 1)
        ++st.anchor;
    // Measured after the insertion, so the parent already finds the item in the list when it is
    // asked. It may also remove items while answering, hence the size test before the height is
    // stored.
    if (listStyle(st) & LBS_OWNERDRAWVARIABLE) {
        const int h = measureItem(st, static_cast<UINT>(at), st.items[at].data);
        if (st.dead)
            return LB_ERR;
        if (at < st.items.size())
            st.items[at].height = h;
    }
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return static_cast<LRESULT>(at);
}

LRESULT deleteItem(ListBoxState& st, WPARAM index) {
    if (index >= st.items.size())
        return LB_ERR;
    // A copy, because the parent is told of the item's data only after it has left the list.
    const ListItem gone = st.items[index];
    st.items.erase(st.items.begin() + static_cast<std::ptrdiff_t>(index));
    const long i = static_cast<long>(index);
    // Deleting the selected item leaves no selection rather than selecting its neighbour.
    if (st.current == i)
        st.current = -1;
    else if (st.current > i)
        --st.current;
    // The caret stays on the same item, or takes the one that moves into its place. Only when the
    // last item goes does it step back: with 3 items and the caret at 2, deleting 2 moves it to 1.
    if (st.caret > i || (st.caret == i && st.caret >= static_cast<long>(st.items.size())))
        st.caret = std::max(0L, st.caret - 1);
    if (st.anchor > i)
        --st.anchor;
    clampTop(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    // Sent once the indexes are consistent again, since the parent may call back into the list.
    // The index is the one the item had before it was removed.
    sendDeleteItem(st, static_cast<UINT>(index), gone.data);
    return static_cast<LRESULT>(st.items.size());
}

// Every item leaves: the list is emptied first, then the parent hears of
// each item once.
void removeAll(ListBoxState& st) {
    std::vector<ListItem> gone;
    // Swapping first means a parent that queries the list during the loop below sees it empty, and
    // items it adds then are not touched by the loop.
    gone.swap(st.items);
    st.current = -1;
    st.caret = 0;
    st.anchor = 0;
    st.top = 0;
    if (IsWindow(st.hwnd))
        InvalidateRect(st.hwnd, nullptr, TRUE);
    for (std::size_t i = 0; i < gone.size(); ++i)
        sendDeleteItem(st, static_cast<UINT>(i), gone[i].data);
}

LRESULT find(const ListBoxState& st, std::intptr_t start, LPARAM lParam, bool exact) {
    const std::size_t n = st.items.size();
    if (n == 0)
        return LB_ERR;
    // The search begins after `start` and wraps round to end with it. For 4 items and start 2 the
    // order is 3, 0, 1, 2; a start of -1 or past the end begins at 0.
    const std::size_t first =
        start < 0 || static_cast<std::size_t>(start) >= n ? 0 : static_cast<std::size_t>(start) + 1;
    const char* text = reinterpret_cast<const char*>(lParam);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (first + k) % n;
        // Items without text are matched by their data against lParam itself, and `exact` makes no
        // difference.
        if (!hasStrings(st)) {
            if (st.items[i].data == static_cast<ULONG_PTR>(lParam))
                return static_cast<LRESULT>(i);
            continue;
        }
        const std::string wanted = text ? text : "";
        if (exact ? compareNoCase(st.items[i].text, wanted) == 0 : startsWithNoCase(st.items[i].text, wanted))
            return static_cast<LRESULT>(i);
    }
    return LB_ERR;
}

// Repaints a row only if its state really changes, so loops over the whole list cost no needless
// painting. The index must be in range.
void setItemSelected(ListBoxState& st, std::size_t i, bool on) {
    if (st.items[i].selected != on) {
        st.items[i].selected = on;
        invalidateItem(st, static_cast<long>(i));
    }
}

// Single selection: selects one item (-1: none). Assistive programs hear
// of an item newly selected.
void selectOnly(ListBoxState& st, long index) {
    // Remembered so that selecting the same item again raises no event. The index passed in must
    // be -1 or valid, since it is used unchecked below.
    const long before = st.current;
    if (st.current >= 0 && static_cast<std::size_t>(st.current) < st.items.size())
        setItemSelected(st, static_cast<std::size_t>(st.current), false);
    st.current = index;
    if (index >= 0) {
        setItemSelected(st, static_cast<std::size_t>(index), true);
        st.caret = index;
        // The event's child number counts from 1, so item 0 is reported as 1.
        if (index != before)
            raiseItemSelected(st.hwnd, static_cast<LONG>(index + 1));
    }
}

// Extended selection: exactly the items between the anchor and `to`.
void selectRangeOnly(ListBoxState& st, long from, long to) {
    const long a = std::min(from, to), b = std::max(from, to);
    // Items outside the range are deselected. The ends may come in either order: from 5 to 2
    // selects 2, 3, 4 and 5.
    for (std::size_t i = 0; i < st.items.size(); ++i)
        setItemSelected(st, i, static_cast<long>(i) >= a && static_cast<long>(i) <= b);
}

// A snapshot of the flags, taken by userSelect before and after a change to tell whether anything
// really differs.
std::vector<bool> selection(const ListBoxState& st) {
    std::vector<bool> s;
    for (const ListItem& item : st.items)
        s.push_back(item.selected);
    return s;
}

bool multi(const ListBoxState& st) { return (listStyle(st) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Moves the caret as a key or click asks, selecting as the mode does;
// LBN_SELCHANGE when the selection changed.
void userSelect(ListBoxState& st, long index, bool extend, bool toggle) {
    if (st.items.empty() || (listStyle(st) & LBS_NOSEL))
        return;
    // Callers may pass a place beyond either end; the emptiness test above keeps the upper bound
    // from being -1.
    index = std::clamp<long>(index, 0, static_cast<long>(st.items.size()) - 1);
    const std::vector<bool> before = selection(st);
    const long oldCaret = st.caret;
    const DWORD style = listStyle(st);
    if (style & LBS_MULTIPLESEL) {
        // In a multiple-selection list only a toggle changes the selection; a plain arrow key
        // arrives with `toggle` false and just moves the caret.
        if (toggle)
            setItemSelected(st, static_cast<std::size_t>(index), !st.items[static_cast<std::size_t>(index)].selected);
        st.caret = index;
    } else if (style & LBS_EXTENDEDSEL) {
        if (extend) {
            // The anchor stays put while extending, so successive extensions turn about it: with
            // the anchor at 3, extending to 6 selects 3 to 6, and then to 1 selects 1 to 3.
            selectRangeOnly(st, st.anchor, index);
        } else if (toggle) {
            setItemSelected(st, static_cast<std::size_t>(index), !st.items[static_cast<std::size_t>(index)].selected);
            st.anchor = index;
        } else {
            selectRangeOnly(st, index, index);
            st.anchor = index;
        }
        st.caret = index;
    } else {
        selectOnly(st, index);
    }
    invalidateItem(st, oldCaret);
    invalidateItem(st, st.caret);
    ensureVisible(st, st.caret);
    // Compared by result, not by action: clicking the item already selected in a single-selection
    // list sends no LBN_SELCHANGE.
    const bool changed = selection(st) != before;
    // For a single selection selectOnly has already raised this event, so only the other modes do
    // it here.
    if (changed && multi(st))
        raiseItemSelected(st.hwnd, static_cast<LONG>(st.caret + 1));
    if (st.focused && st.caret != oldCaret)
        raiseItemFocused(st.hwnd, static_cast<LONG>(st.caret + 1));
    // The parent is told last, when caret, selection and scroll position agree; nothing reads the
    // state after this call.
    if (changed)
        notify(st, LBN_SELCHANGE);
}

void onKeyDown(ListBoxState& st, int vk) {
    if (st.items.empty())
        return;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // At least one row, so paging still moves in a window too low for a whole row.
    const long rows = std::max(1, visibleRows(st));
    long target;
    switch (vk) {
    case VK_UP: target = st.caret - 1; break;
    case VK_DOWN: target = st.caret + 1; break;
    // A page is one row less than what is visible, which keeps one row in view as a link: 10 rows
    // move by 9. With 1 or 2 rows the step is 1.
    case VK_PRIOR: target = st.caret - (rows - 1 > 0 ? rows - 1 : 1); break;
    case VK_NEXT: target = st.caret + (rows - 1 > 0 ? rows - 1 : 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = static_cast<long>(st.items.size()) - 1; break;
    case VK_SPACE:
        // Space toggles the caret's item where several can be selected; a single-selection list
        // ignores it here.
        if (listStyle(st) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
            userSelect(st, st.caret, false, true);
        return;
    default: return;
    }
    target = std::clamp<long>(target, 0, static_cast<long>(st.items.size()) - 1);
    // With no selection yet, Down selects the caret's item itself.
    if (!(listStyle(st) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) && st.current < 0 && (vk == VK_DOWN || vk == VK_UP))
        target = std::clamp<long>(st.caret, 0, static_cast<long>(st.items.size()) - 1);
    // Ctrl without Shift moves only the caret in an extended list, so the user can walk to another
    // item and toggle it with Space without losing the selection.
    if ((listStyle(st) & LBS_EXTENDEDSEL) && ctrl && !shift) {
        const long old = st.caret;
        st.caret = target;
        invalidateItem(st, old);
        invalidateItem(st, target);
        ensureVisible(st, target);
        return;
    }
    userSelect(st, target, shift, false);
}

// Type-ahead: the letters typed within the pause add up; a new first letter
// looks from the item after the caret, a longer prefix from the caret.
void onChar(ListBoxState& st, WPARAM ch) {
    if (!hasStrings(st) || st.items.empty() || ch < 0x20 || ch == 0x7F)
        return;
    // In these modes Space already toggled the item on WM_KEYDOWN, so it must not count as a typed
    // letter too.
    if (ch == ' ' && (listStyle(st) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
        return;
    const DWORD now = GetTickCount();
    // Unsigned subtraction gives the right interval even when the tick count wraps past zero
    // between two letters.
    if (st.typed.empty() || now - st.typedAt > kTypeAheadPause)
        st.typed.clear();
    st.typedAt = now;
    if (ch < 0x80)
        st.typed.push_back(static_cast<char>(ch));
    else
        return;
    // find() starts one past the index it gets. With the caret at 4, a first letter looks from 5
    // on, while a second looks from 4, so the item just reached can keep matching the longer
    // prefix.
    const std::intptr_t from = st.typed.size() == 1 ? st.caret : st.caret - 1;
    LRESULT found = find(st, from, reinterpret_cast<LPARAM>(st.typed.c_str()), false);
    if (found == LB_ERR && st.typed.size() > 1) {
        // The letters match nothing together: the last one starts afresh.
        st.typed = std::string(1, static_cast<char>(ch));
        found = find(st, st.caret, reinterpret_cast<LPARAM>(st.typed.c_str()), false);
    }
    if (found != LB_ERR)
        userSelect(st, static_cast<long>(found), false, false);
}

// Integral height: the window loses the part of a row at its bottom.
void fitRows(ListBoxState& st) {
    const DWORD style = listStyle(st);
    // Rows of varying height have no common unit to fit. The `fitting` flag stops the recursion,
    // as the resize below sends WM_SIZE, which comes back here through onSize.
    if ((style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || st.fitting)
        return;
    RECT client, window;
    GetClientRect(st.hwnd, &client);
    GetWindowRect(st.hwnd, &window);
    // A client height of 100 with rows of 16 leaves 4 over, and the window shrinks to 96. A client
    // area lower than one row is left alone, as it would shrink to nothing.
    const int extra = client.bottom % st.itemHeight;
    if (extra == 0 || client.bottom < st.itemHeight)
        return;
    st.fitting = true;
    // The surplus is measured in the client area but taken from the whole window's height, so
    // borders keep their size.
    SetWindowPos(st.hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    st.fitting = false;
}

void scrollBy(ListBoxState& st, long delta) {
    st.top = std::max(0L, st.top + delta);
    clampTop(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void onScroll(ListBoxState& st, WPARAM wParam) {
    // Positions are counted in rows, not pixels: a line is 1, a page is what is visible, and the
    // range runs from 0 to maxTop. No target means the request moves nothing.
    const ScrollSteps steps{static_cast<int>(st.top), 1, std::max(1, visibleRows(st)), 0, static_cast<int>(maxTop(st))};
    if (const std::optional<int> to = scrollTarget(LOWORD(wParam), HIWORD(wParam), steps))
        scrollBy(st, *to - st.top);
}

void onButtonDown(ListBoxState& st, LPARAM lParam, bool doubleClick) {
    if (GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    // Taking the focus notifies the parent through onFocus, and its handler may have destroyed the
    // window.
    if (st.dead)
        return;
    const long index = itemAtPoint(st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (index < 0)
        return;
    // The first click of the pair has already selected the item, so the second only reports.
    if (doubleClick) {
        notify(st, LBN_DBLCLK);
        return;
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const DWORD style = listStyle(st);
    // In a multiple-selection list every click toggles. In an extended one Shift extends and Ctrl
    // toggles; with both held Shift wins, because userSelect tests `extend` first.
    userSelect(st, index, (style & LBS_EXTENDEDSEL) && shift,
               (style & LBS_MULTIPLESEL) || ((style & LBS_EXTENDEDSEL) && ctrl));
}

// The caller must provide room for the text and its terminator, one byte more than LB_GETTEXTLEN
// answers. A list without strings writes the item's data instead. A null buffer only asks for the
// length.
LRESULT getText(const ListBoxState& st, WPARAM index, LPARAM lParam) {
    if (index >= st.items.size())
        return LB_ERR;
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!hasStrings(st)) {
        if (buffer)
            std::memcpy(buffer, &st.items[index].data, sizeof(ULONG_PTR));
        return static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    const std::string& text = st.items[index].text;
    if (buffer)
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

// Window messages.

void onCreate(ListBoxState& st) {
    st.vscroll = (listStyle(st) & WS_VSCROLL) != 0;
    measureFont(st);
    // One question, with index 0 and no data, settles the height of every row. It must come before
    // fitRows, which fits the window to that height.
    if (listStyle(st) & LBS_OWNERDRAWFIXED)
        st.itemHeight = measureItem(st, 0, 0);
    if (!st.dead)
        fitRows(st);
}

void onSize(ListBoxState& st) {
    fitRows(st);
    clampTop(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
}

void onSetFont(ListBoxState& st, WPARAM wParam, LPARAM lParam) {
    st.font = reinterpret_cast<HFONT>(wParam);
    measureFont(st);
    fitRows(st);
    // The low word of lParam is the sender's wish for an immediate redraw.
    if (LOWORD(static_cast<std::uintptr_t>(lParam)))
        InvalidateRect(st.hwnd, nullptr, TRUE);
}

void onFocus(ListBoxState& st, bool gained) {
    st.focused = gained;
    invalidateItem(st, st.caret);
    notify(st, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// The list's own messages.

LRESULT getTextLength(const ListBoxState& st, WPARAM index) {
    if (index >= st.items.size())
        return LB_ERR;
    return static_cast<LRESULT>(hasStrings(st) ? st.items[index].text.size() : sizeof(ULONG_PTR));
}

LRESULT setItemData(ListBoxState& st, WPARAM index, LPARAM data) {
    if (index >= st.items.size())
        return LB_ERR;
    st.items[index].data = static_cast<ULONG_PTR>(data);
    return LB_OKAY;
}

// A list of one selection only; an index out of range clears it.
LRESULT setCurSel(ListBoxState& st, WPARAM wParam) {
    if (multi(st))
        return LB_ERR;
    const auto index = static_cast<std::intptr_t>(wParam);
    // Clearing also answers LB_ERR, so passing -1 on purpose gives the same answer as a wrong
    // index.
    if (index < 0 || static_cast<std::size_t>(index) >= st.items.size()) {
        selectOnly(st, -1);
        return LB_ERR;
    }
    selectOnly(st, static_cast<long>(index));
    ensureVisible(st, static_cast<long>(index));
    return index;
}

LRESULT getCurSel(const ListBoxState& st) {
    // With several selections possible this is the caret's item, whether or not it is selected.
    if (multi(st))
        return !st.items.empty() ? st.caret : LB_ERR;
    return st.current >= 0 ? st.current : LB_ERR;
}

// A list of several selections; index -1 is every item. Selecting moves
// the caret and the anchor there.
LRESULT setSel(ListBoxState& st, WPARAM select, LPARAM lParam) {
    if (!multi(st))
        return LB_ERR;
    const std::size_t n = st.items.size();
    const auto index = static_cast<std::intptr_t>(lParam);
    if (index == -1) {
        for (std::size_t i = 0; i < n; ++i)
            setItemSelected(st, i, select != 0);
        return LB_OKAY;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= n)
        return LB_ERR;
    setItemSelected(st, static_cast<std::size_t>(index), select != 0);
    // Deselecting an item leaves the caret and the anchor where they were.
    if (select) {
        invalidateItem(st, st.caret);
        st.caret = static_cast<long>(index);
        st.anchor = st.caret;
    }
    return LB_OKAY;
}

LRESULT selectItemRange(ListBoxState& st, WPARAM select, LPARAM lParam) {
    if (!multi(st))
        return LB_ERR;
    // The two ends share lParam, so they are limited to 65535, and they may come in either order.
    // A range of 7 to 5 in a list of 6 items affects only item 5; items outside the range keep
    // their state.
    const std::size_t a = LOWORD(static_cast<std::uintptr_t>(lParam)), b = HIWORD(static_cast<std::uintptr_t>(lParam));
    for (std::size_t i = std::min(a, b); i <= std::max(a, b) && i < st.items.size(); ++i)
        setItemSelected(st, i, select != 0);
    return LB_OKAY;
}

LRESULT getSel(const ListBoxState& st, WPARAM index) {
    return index < st.items.size() ? (st.items[index].selected ? 1 : 0) : LB_ERR;
}

LRESULT selectedCount(const ListBoxState& st) {
    if (!multi(st))
        return LB_ERR;
    return static_cast<LRESULT>(
        std::count_if(st.items.begin(), st.items.end(), [](const ListItem& i) { return i.selected; }));
}

// Up to `room` indexes of selected items, in order.
LRESULT getSelItems(const ListBoxState& st, WPARAM room, LPARAM lParam) {
    if (!multi(st))
        return LB_ERR;
    int* out = reinterpret_cast<int*>(lParam);
    std::size_t k = 0;
    // A null array writes nothing and answers 0. With items 1, 4 and 6 selected and room for 2, it
    // stores 1 and 4 and answers 2.
    for (std::size_t i = 0; i < st.items.size() && k < room && out; ++i)
        if (st.items[i].selected)
            out[k++] = static_cast<int>(i);
    return static_cast<LRESULT>(k);
}

// Finds the prefix; a list of one selection selects what it found.
LRESULT selectString(ListBoxState& st, WPARAM from, LPARAM prefix) {
    const LRESULT found = find(st, static_cast<std::intptr_t>(from), prefix, false);
    // Where several can be selected, the call only searches and leaves selection, caret and scroll
    // position alone.
    if (found != LB_ERR && !multi(st)) {
        selectOnly(st, static_cast<long>(found));
        ensureVisible(st, static_cast<long>(found));
    }
    return found;
}

LRESULT setTopIndex(ListBoxState& st, WPARAM index) {
    if (index >= st.items.size() && !st.items.empty())
        return LB_ERR;
    st.top = static_cast<long>(index);
    clampTop(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return LB_OKAY;
}

// An empty list answers the rectangle of its first row.
LRESULT getItemRect(const ListBoxState& st, WPARAM index, LPARAM lParam) {
    const std::size_t n = st.items.size();
    auto* r = reinterpret_cast<RECT*>(lParam);
    // Index 0 is accepted for an empty list; any other index must name an item.
    if (!r || (index >= n && !(index == 0 && n == 0)))
        return LB_ERR;
    *r = itemRect(st, static_cast<long>(index));
    return 1;
}

// A variable owner-drawn list sets one item's height, the others every row.
LRESULT setItemHeight(ListBoxState& st, WPARAM index, LPARAM lParam) {
    const int h = LOWORD(static_cast<std::uintptr_t>(lParam));
    // Zero is refused because fitRows divides by the row height.
    if (h <= 0 || h > 255)
        return LB_ERR;
    if (listStyle(st) & LBS_OWNERDRAWVARIABLE) {
        if (index >= st.items.size())
            return LB_ERR;
        st.items[index].height = h;
    } else {
        st.itemHeight = h;
        // A new common height changes how many rows fit, so the window is trimmed again; one
        // item's own height has no such effect.
        fitRows(st);
    }
    clampTop(st);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return LB_OKAY;
}

LRESULT getItemHeight(const ListBoxState& st, WPARAM index) {
    if (listStyle(st) & LBS_OWNERDRAWVARIABLE)
        return index < st.items.size() ? st.items[index].height : LB_ERR;
    return st.itemHeight;
}

// A list of one selection selects the caret's item too.
LRESULT setCaretIndex(ListBoxState& st, WPARAM index) {
    if (index >= st.items.size())
        return LB_ERR;
    // Both the row losing the caret and the one gaining it need painting, hence the same call
    // before and after the change.
    invalidateItem(st, st.caret);
    st.caret = static_cast<long>(index);
    if (!multi(st))
        selectOnly(st, st.caret);
    invalidateItem(st, st.caret);
    ensureVisible(st, st.caret);
    return LB_OKAY;
}

// Sets where the next Shift selection of an extended list starts; the caret and the selection stay
// as they are.
LRESULT setAnchorIndex(ListBoxState& st, WPARAM index) {
    if (index >= st.items.size())
        return LB_ERR;
    st.anchor = static_cast<long>(index);
    return LB_OKAY;
}

// The nearest item in the low word; the high word is 1 outside the client
// area or past the last item.
LRESULT itemFromPoint(const ListBoxState& st, LPARAM lParam) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const long index = itemAtPoint(st, p);
    RECT client;
    GetClientRect(st.hwnd, &client);
    const bool outside = index < 0 || !ptInRect(client, p);
    // A point that hits no item answers the last one: below the end of 5 items that is 4 with the
    // high word 1. An empty list answers 0.
    const long shown = index < 0 ? std::max(0L, static_cast<long>(st.items.size()) - 1) : index;
    return MAKELPARAM(static_cast<int>(shown), outside ? 1 : 0);
}

// The LB_ messages; the others go to the default procedure.
LRESULT handleListMessage(ListBoxState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    // Caret and anchor rest at 0 in an empty list, so their values alone cannot show that no item
    // exists.
    const bool any = !st.items.empty();
    switch (message) {
    case LB_ADDSTRING: return insertItem(st, -1, lParam, true);
    case LB_INSERTSTRING: return insertItem(st, static_cast<std::intptr_t>(wParam), lParam, false);
    case LB_DELETESTRING: return deleteItem(st, wParam);
    case LB_RESETCONTENT: removeAll(st); return LB_OKAY;
    case LB_GETCOUNT: return static_cast<LRESULT>(st.items.size());
    case LB_GETTEXT: return getText(st, wParam, lParam);
    case LB_GETTEXTLEN: return getTextLength(st, wParam);
    case LB_GETITEMDATA: return wParam < st.items.size() ? static_cast<LRESULT>(st.items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA: return setItemData(st, wParam, lParam);
    case LB_SETCURSEL: return setCurSel(st, wParam);
    case LB_GETCURSEL: return getCurSel(st);
    case LB_SETSEL: return setSel(st, wParam, lParam);
    case LB_SELITEMRANGE: return selectItemRange(st, wParam, lParam);
    case LB_GETSEL: return getSel(st, wParam);
    case LB_GETSELCOUNT: return selectedCount(st);
    case LB_GETSELITEMS: return getSelItems(st, wParam, lParam);
    case LB_SELECTSTRING: return selectString(st, wParam, lParam);
    case LB_FINDSTRING: return find(st, static_cast<std::intptr_t>(wParam), lParam, false);
    case LB_FINDSTRINGEXACT: return find(st, static_cast<std::intptr_t>(wParam), lParam, true);
    case LB_GETTOPINDEX: return st.top;
    case LB_SETTOPINDEX: return setTopIndex(st, wParam);
    case LB_GETITEMRECT: return getItemRect(st, wParam, lParam);
    case LB_SETITEMHEIGHT: return setItemHeight(st, wParam, lParam);
    case LB_GETITEMHEIGHT: return getItemHeight(st, wParam);
    case LB_SETCARETINDEX: return setCaretIndex(st, wParam);
    case LB_GETCARETINDEX: return any ? st.caret : LB_ERR;
    case LB_SETANCHORINDEX: return setAnchorIndex(st, wParam);
    case LB_GETANCHORINDEX: return any ? st.anchor : LB_ERR;
    case LB_ITEMFROMPOINT: return itemFromPoint(st, lParam);
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

// One line a message. A case that breaks out of the switch has the default
// procedure hear the message after the list.
LRESULT handle(ListBoxState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: onCreate(st); return 0;
    // The items go while the window still exists, so the parent can receive WM_DELETEITEM and free
    // what it attached to them.
    case WM_DESTROY: removeAll(st); return 0;
    case WM_SIZE: onSize(st); return 0;
    case WM_SETFONT: onSetFont(st, wParam, lParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    // Reports the background as erased, so the default procedure does not fill it before WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paintListBox(st); return 0;
    case WM_SETFOCUS: onFocus(st, true); return 0;
    case WM_KILLFOCUS: onFocus(st, false); return 0;
    case WM_ENABLE: InvalidateRect(st.hwnd, nullptr, TRUE); return 0;
    // Inside a dialog this keeps the arrow keys and typed characters coming here instead of moving
    // between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: onKeyDown(st, static_cast<int>(wParam)); break;
    case WM_CHAR: onChar(st, wParam); return 0;
    case WM_LBUTTONDOWN: onButtonDown(st, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: onButtonDown(st, lParam, true); return 0;
    // One notch is 120 and moves three rows; turning away from the user is positive and scrolls
    // up, so 120 gives -3 and -240 gives 6.
    case WM_MOUSEWHEEL: scrollBy(st, -(static_cast<std::int16_t>(HIWORD(wParam)) / 120) * 3); return 0;
    case WM_VSCROLL: onScroll(st, wParam); return 0;
    default: return handleListMessage(st, message, wParam, lParam);
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT listBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The record is created here, before WM_CREATE, so that onCreate already finds it.
    if (message == WM_NCCREATE) {
        auto* st = new ListBoxState;
        st->hwnd = hwnd;
        st->measure = CreateCompatibleDC(nullptr);
        attachRecord(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto* st = controlRecord<ListBoxState>(hwnd);
    // Messages that arrive before the record exists, or after the list is marked dead, get only
    // the default treatment.
    if (!st || st->dead)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        DeleteDC(st->measure);
        releaseRecord(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // Handlers read st.dead after the parent has had a chance to destroy the window, so the record
    // must outlive the window until they return.
    RecordHold<ListBoxState> hold(st);
    return handle(*st, message, wParam, lParam);
}

void registerListBoxClass() { registerControlClass("LISTBOX", &listBoxWindowProc, LoadCursor(nullptr, IDC_ARROW)); }

}  // namespace win
