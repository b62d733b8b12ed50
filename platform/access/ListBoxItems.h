// What a list box's items tell assistive programs, asked through the list
// box's own messages: how many there are, each one's text, whether it is
// selected or has the focus, where it is, and selecting one as a user's
// click does.
#pragma once

#include "platform/access/AtspiNumbers.h"
#include "platform/window/WinTypes.h"

#include <string>

namespace a11y {

long listItemCount(win::HWND list);
// The item's text; empty for a list that keeps no strings (owner-drawn
// without LBS_HASSTRINGS) or an index out of range.
std::string listItemText(win::HWND list, long index);
StateSet listItemStates(win::HWND list, long index);
// The item's place on the screen; false when it has none (out of range).
bool listItemRect(win::HWND list, long index, win::RECT* screen);
// Selects the item (alone in a list of one selection, added in one of
// several) and moves the caret there; the parent hears LBN_SELCHANGE as
// after a click. False for an index out of range or a list without
// selection.
bool selectListItem(win::HWND list, long index);

}  // namespace a11y
