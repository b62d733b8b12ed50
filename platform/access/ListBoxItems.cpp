/*
 * Answers questions about single list box items by sending messages to the list box, and selects
 * an item the way a click would. Nothing is cached: count, style and selection are asked for again
 * on each call, so the answers follow the list as it changes. The functions that take an index
 * check it against the current count first and give an empty or false result when it is out of
 * range.
 */
#include "platform/access/ListBoxItems.h"

#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstddef>

namespace a11y {

using namespace win;

namespace {

// The longest item text read.
constexpr LRESULT kLongestItemText = 4096;

DWORD styleOf(HWND list) { return static_cast<DWORD>(GetWindowLongPtr(list, GWL_STYLE)); }

bool inRange(HWND list, long index) { return index >= 0 && index < listItemCount(list); }

// Either style lets several items be selected at once, which decides between LB_SETSEL and
// LB_SETCURSEL in selectListItem.
bool multiple(HWND list) { return (styleOf(list) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

}  // namespace

long listItemCount(HWND list) {
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    // LB_ERR is negative and becomes 0 here, so inRange then refuses every index.
    return count > 0 ? static_cast<long>(count) : 0;
}

std::string listItemText(HWND list, long index) {
    const DWORD style = styleOf(list);
    // A list that is not owner-drawn keeps strings even without LBS_HASSTRINGS. For the others
    // LB_GETTEXT would yield the item's data instead of text.
    const bool keepsStrings = (style & LBS_HASSTRINGS) || !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
    if (!keepsStrings || !inRange(list, index))
        return std::string();
    const auto at = static_cast<WPARAM>(index);
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, at, 0);
    if (length <= 0 || length > kLongestItemText)
        return std::string();
    // LB_GETTEXT also writes a terminating null, hence the extra byte; the resize below drops it
    // again. For "Open" the length is 4, the buffer 5 and the final size 4.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT got = SendMessage(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got > 0 && got <= length ? static_cast<std::size_t>(got) : 0);
    return text;
}

StateSet listItemStates(HWND list, long index) {
    StateSet set;
    if (!inRange(list, index))
        return set;
    const auto at = static_cast<WPARAM>(index);
    if (!(styleOf(list) & LBS_NOSEL))
        set.add(State::Selectable);
    set.add(State::Focusable);
    // LB_ERR is -1, so the test is for more than 0 and not merely for nonzero.
    if (SendMessage(list, LB_GETSEL, at, 0) > 0)
        set.add(State::Selected);
    // A list of check boxes: each item can be checked.
    const LRESULT check = SendMessage(list, LB_GETITEMCHECK, at, 0);
    if (check > 0)
        set.add(State::Checkable);
    // A check value of 1 leaves the item Checkable but not Checked; 2 gives it both.
    if (check == 2)
        set.add(State::Checked);
    if (GetFocus() == list && SendMessage(list, LB_GETCARETINDEX, 0, 0) == static_cast<LRESULT>(index))
        set.add(State::Focused);
    if (IsWindowEnabled(list)) {
        set.add(State::Enabled);
        set.add(State::Sensitive);
    }
    set.add(State::Visible);
    // Showing: the item lies, at least in part, in the shown list's client
    // area (scrolled-away items do not).
    RECT item{}, client{};
    GetClientRect(list, &client);
    // Edges that merely touch do not count. In a client area 100 high, an item from 90 to 110 is
    // Showing and one from 100 to 120 is not.
    if (IsWindowVisible(list) && SendMessage(list, LB_GETITEMRECT, at, reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
        item.bottom > client.top && item.top < client.bottom)
        set.add(State::Showing);
    return set;
}

// Converts only the top left corner and adds the item's width and height. An item at
// (0,20)-(100,36) in a list whose client origin is at (300,200) gives (300,220)-(400,236). The
// result is not clipped to the list.
bool listItemRect(HWND list, long index, RECT* screen) {
    RECT item{};
    if (!inRange(list, index) ||
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return false;
    POINT corner{item.left, item.top};
    ClientToScreen(list, &corner);
    *screen = RECT{corner.x, corner.y, corner.x + item.right - item.left, corner.y + item.bottom - item.top};
    return true;
}

bool selectListItem(HWND list, long index) {
    if (!inRange(list, index) || (styleOf(list) & LBS_NOSEL))
        return false;
    const auto at = static_cast<WPARAM>(index);
    // Read before the selection changes, since afterwards the item would count as selected in any
    // case.
    const bool was = SendMessage(list, LB_GETSEL, at, 0) > 0;
    if (multiple(list)) {
        SendMessage(list, LB_SETSEL, TRUE, static_cast<LPARAM>(index));
        SendMessage(list, LB_SETCARETINDEX, at, 0);
    } else if (SendMessage(list, LB_SETCURSEL, at, 0) == LB_ERR) {
        return false;
    }
    // A selection made by message does not notify the parent by itself, so LBN_SELCHANGE is sent
    // by hand. An item that was already selected sends none.
    if (!was && (styleOf(list) & LBS_NOTIFY))
        if (const HWND parent = GetParent(list))
            SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list));
    return true;
}

}  // namespace a11y
