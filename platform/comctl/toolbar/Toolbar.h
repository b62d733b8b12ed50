// The toolbar control (TOOLBARCLASSNAME): a row of buttons with images
// from its image list (TB_SETIMAGELIST, or strips added by TB_ADDBITMAP
// at TB_SETBITMAPSIZE's size) and optional labels, laid out left to right;
// separators take 8 pixels (or their iBitmap when set), drop-down buttons
// an arrow part more. A press and release on the same enabled button sends
// the parent WM_COMMAND (the command, BN_CLICKED, the toolbar) once; a
// BTNS_CHECK button toggles first, a BTNS_CHECKGROUP button is checked and
// unchecks the other buttons of its run of check-group buttons. A press on
// a drop-down's arrow (on the whole button with BTNS_WHOLEDROPDOWN) sends
// TBN_DROPDOWN instead. Disabled and hidden buttons take no presses. The
// button under the pointer is hot (drawn raised with TBSTYLE_FLAT).
// TB_AUTOSIZE (and the parent's WM_SIZE, forwarded) puts the bar across
// the top of the parent. With TBSTYLE_TOOLTIPS the toolbar owns a tooltip
// (TB_GETTOOLTIPS) with a tool per visible button whose id is the command;
// the tip asks for the text by TTN_GETDISPINFO, which the toolbar passes
// on to its parent.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the toolbar class; idempotent.
void registerToolbarClass();
LRESULT toolbarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
