// The tab control (WC_TABCONTROL): a row of tabs (or push buttons with
// TCS_BUTTONS) over a display area its owner fills. Tabs are as wide as
// their label and image plus the padding (TCM_SETPADDING), or all of the
// TCM_SETITEMSIZE width with TCS_FIXEDWIDTH; TCM_SETITEMSIZE's height sets
// every row's. With TCS_MULTILINE the tabs wrap into rows and the row of the
// selected tab is rotated next to the display area. A click or the arrow
// keys (and Ctrl+Tab / Ctrl+Shift+Tab while the control has the focus)
// send the parent TCN_SELCHANGING, whose non-zero answer keeps the
// selection, then TCN_SELCHANGE; TCM_SETCURSEL sends nothing.
// TCM_GETITEMRECT answers the unselected tab's rectangle in client
// coordinates; TCM_ADJUSTRECT maps between the window rectangle and the
// display area. With TCS_TOOLTIPS the control owns a tooltip
// (TCM_GETTOOLTIPS) with a tool per tab whose id is the tab's index; the
// tip asks for the text by TTN_GETDISPINFO, which the control passes on to
// its parent.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the tab control's class; idempotent.
void registerTabControlClass();
LRESULT tabControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
