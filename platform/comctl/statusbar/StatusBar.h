// The status-bar control (STATUSCLASSNAME): a bar at the bottom of its
// parent (CCS_BOTTOM, the default; CCS_TOP at the top; CCS_NOPARENTALIGN
// and CCS_NORESIZE keep where it was put) that places itself again whenever
// it hears WM_SIZE, which its parent forwards. It shows up to 256 parts
// whose right edges SB_SETPARTS gives (-1: up to the right end, less the
// size grip); edges that go back, a count of 0 or more than 256 are refused
// and the parts stay. Each part has a text (tabs split it into left,
// centred and right pieces), an icon and a kind: sunken (the default),
// SBT_NOBORDERS, SBT_POPOUT, or SBT_OWNERDRAW, drawn by the parent through
// WM_DRAWITEM (itemID the part, itemData the value given for the text). In
// simple mode (SB_SIMPLE) one part fills the bar with the text of part
// SB_SIMPLEID, and the parts come back unchanged afterwards. With
// SBARS_SIZEGRIP a press on the grip sizes the top-level window
// (HTBOTTOMRIGHT). With SBT_TOOLTIPS the bar owns a tooltip showing, over each part that has one, the text
// SB_SETTIPTEXT gave it.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the status-bar class; idempotent.
void registerStatusBarClass();
LRESULT statusBarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
