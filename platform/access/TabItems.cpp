/*
 * Answers questions about single tabs by sending the tab control its own messages, and keeps no
 * state between calls. Each index is checked against the control's current count first, so one out
 * of range gives an empty text, an empty state set or false. Choosing a tab also notifies the
 * parent window before and after the change.
 */
#include "platform/access/TabItems.h"

#include "platform/access/WindowClasses.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstring>

namespace a11y {

using namespace win;

namespace {

// The longest tab text read.
constexpr int kLongestTabText = 512;

bool tabInRange(HWND tabs, long index) { return index >= 0 && index < tabItemCount(tabs); }

// Also gives 0 when the control has no parent, which selectTabItem reads as consent.
LRESULT tellParent(HWND tabs, UINT code) {
    const HWND parent = GetParent(tabs);
    if (!parent)
        return 0;
    NMHDR header;
    header.hwndFrom = tabs;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(tabs));
    header.code = code;
    return SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

}  // namespace

long tabItemCount(HWND tabs) {
    const LRESULT count = SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0);
    return count > 0 ? static_cast<long>(count) : 0;
}

std::string tabItemText(HWND tabs, long index) {
    if (!tabInRange(tabs, index))
        return std::string();
    char buffer[kLongestTabText] = {};
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = kLongestTabText;
    if (!SendMessage(tabs, TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
        return std::string();
    // strnlen stops at the buffer's end, so a text that fills all 512 bytes without a terminator
    // stays within bounds.
    return withoutMnemonics(std::string(buffer, strnlen(buffer, sizeof buffer)));
}

StateSet tabItemStates(HWND tabs, long index) {
    StateSet set;
    if (!tabInRange(tabs, index))
        return set;
    set.add(State::Selectable);
    set.add(State::Focusable);
    if (SendMessage(tabs, TCM_GETCURSEL, 0, 0) == static_cast<LRESULT>(index)) {
        set.add(State::Selected);
        if (GetFocus() == tabs)
            set.add(State::Focused);
    }
    if (IsWindowEnabled(tabs)) {
        set.add(State::Enabled);
        set.add(State::Sensitive);
    }
    set.add(State::Visible);
    if (IsWindowVisible(tabs))
        set.add(State::Showing);
    return set;
}

bool tabItemRect(HWND tabs, long index, RECT* screen) {
    RECT item{};
    if (!tabInRange(tabs, index) ||
        !SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
        return false;
    // Only the corner is converted and the size is carried over: a tab at (10, 2)-(70, 22) whose
    // corner lands on (110, 202) gives (110, 202)-(170, 222).
    POINT corner{item.left, item.top};
    ClientToScreen(tabs, &corner);
    *screen = RECT{corner.x, corner.y, corner.x + item.right - item.left, corner.y + item.bottom - item.top};
    return true;
}

bool selectTabItem(HWND tabs, long index) {
    if (!tabInRange(tabs, index))
        return false;
    if (SendMessage(tabs, TCM_GETCURSEL, 0, 0) == static_cast<LRESULT>(index))
        return true;
    // The parent's handler may destroy the control or remove tabs, so both are checked again
    // before the index is used.
    if (tellParent(tabs, TCN_SELCHANGING) != 0 || !IsWindow(tabs) || !tabInRange(tabs, index))
        return false;
    SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    tellParent(tabs, TCN_SELCHANGE);
    return true;
}

}  // namespace a11y
