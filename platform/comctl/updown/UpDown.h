// The up-down control (UPDOWN_CLASS): two arrow buttons stepping a position
// within a range toward "upper" (Up or right) or "lower". The range may be
// reversed (lower > upper); the default is 100..0, as the system has it.
// Every step first asks the parent by UDN_DELTAPOS (a non-zero answer keeps
// the position), then moves, clamping at the ends or, with UDS_WRAP,
// wrapping to the other end; the parent hears WM_VSCROLL (WM_HSCROLL with
// UDS_HORZ) SB_THUMBPOSITION per step and SB_ENDSCROLL at release. A held
// button repeats on a timer and its step follows the acceleration table
// (UDM_SETACCEL; by default 1, then 5 after 2 s, then 20 after 5 s).
// A buddy window (UDM_SETBUDDY, or the previous sibling with UDS_AUTOBUDDY)
// is placed beside the control with UDS_ALIGNRIGHT/LEFT, shows the position
// with UDS_SETBUDDYINT (grouped by thousands unless UDS_NOTHOUSANDS, or in
// hexadecimal with base 16) and is read back before each step; with
// UDS_ARROWKEYS the buddy's Up and Down keys step the control.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the up-down class; idempotent.
void registerUpDownClass();
LRESULT upDownWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
