// What a tab control's tabs tell assistive programs, asked through the tab
// control's own messages: how many there are, each one's text, whether it
// is the selected one, where it is, and choosing one as a user's click does
// (the parent hears the change and shows the tab's page).
#pragma once

#include "platform/access/AtspiNumbers.h"
#include "platform/window/WinTypes.h"

#include <string>

namespace a11y {

long tabItemCount(win::HWND tabs);
// The tab's text, its mnemonic marks left out; empty for an index out of
// range.
std::string tabItemText(win::HWND tabs, long index);
StateSet tabItemStates(win::HWND tabs, long index);
// The tab's place on the screen; false when it has none (out of range).
bool tabItemRect(win::HWND tabs, long index, win::RECT* screen);
// Chooses the tab: the parent may refuse (TCN_SELCHANGING), then hears
// TCN_SELCHANGE, as after a click. False for an index out of range or a
// refusal.
bool selectTabItem(win::HWND tabs, long index);

}  // namespace a11y
