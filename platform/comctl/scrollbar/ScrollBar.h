// The SCROLLBAR window class: a horizontal (SBS_HORZ) or vertical
// (SBS_VERT) bar filling the window, or a size box (SBS_SIZEBOX,
// SBS_SIZEGRIP). It sends its parent WM_HSCROLL or WM_VSCROLL with its own
// handle in lParam, tracks presses as the window layer's bars do
// (platform/window/ScrollBars.h), answers the SBM_ messages that
// SetScrollInfo and its kin send for SB_CTL, and moves by the arrow keys,
// Page Up/Down, Home and End while it has the focus. The parent chooses the
// track's brush by WM_CTLCOLORSCROLLBAR. A size box sizes its top-level
// (HTBOTTOMRIGHT).
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the SCROLLBAR class; idempotent.
void registerScrollBarClass();
LRESULT scrollBarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
