// The tooltip class ("tooltips_class32"): a topmost popup that shows a
// tool's text after the pointer rests on the tool.
//
// Tools are rectangles of a window's client area, or a whole window
// (TTF_IDISHWND). The tip learns where the pointer is from the owner's
// TTM_RELAYEVENT, or by subclassing the tool's window (TTF_SUBCLASS). The
// tip appears after the initial delay (500 ms by default) and hides after
// the autopop delay (5000 ms), on a button or key, or when the pointer
// leaves the tool; a move to another tool while a tip shows (or within the
// reshow delay, 100 ms, after it hid) shows the other tip after the reshow
// delay instead of the initial one. A button or key keeps the tool's tip
// away until the pointer enters another tool. Tracking tools (TTF_TRACK)
// show only through TTM_TRACKACTIVATE, placed by TTM_TRACKPOSITION.
//
// The text is the tool's, a string resource, or asked of the tool's window
// by TTN_GETDISPINFO each time the tip shows (kept with TTF_DI_SETITEM).
// With a max width (TTM_SETMAXTIPWIDTH) it breaks into lines at words and
// at "\n"; without one it is one line. TTM_SETTITLE adds a bold title line
// with its icon (TTI_INFO, TTI_WARNING, TTI_ERROR drawn at 16 pixels, the
// _LARGE ones at 32, any other value an HICON drawn at 16). Painting asks
// the tool's window with NM_CUSTOMDRAW (NMTTCUSTOMDRAW) before the title
// and text: it may change the text colour or font, draw them itself
// (CDRF_SKIPDEFAULT), or hear CDDS_POSTPAINT after them.
// TTS_BALLOON draws a rounded balloon (its window region) whose stem points
// at the cursor, or at the tool's centre with TTF_CENTERTIP; the balloon
// opens below the point, or above it when it does not fit the work area.
// The tool's window hears TTN_SHOW before the tip shows (a nonzero answer
// means it placed the tip) and TTN_POP when it hides.
//
// Sizes: a TOOLINFO whose cbSize is not 40, 44 or 48 is refused (FALSE);
// texts are kept up to 4096 characters.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the tooltip class; idempotent.
void registerToolTipClass();
LRESULT toolTipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
