// The STATIC window class: text aligned left, centred or right (SS_LEFT
// wraps words, SS_LEFTNOWORDWRAP and SS_SIMPLE do not), "&" prefixes
// unless SS_NOPREFIX, end, path or word ellipsis, icons and bitmaps
// (STM_SETICON, STM_SETIMAGE; SS_CENTERIMAGE centres them), filled and
// framed rectangles (black, grey, white), etched lines and frames, sunken
// edges and owner drawing (WM_DRAWITEM with ODT_STATIC). The parent chooses
// colours by WM_CTLCOLORSTATIC. With SS_NOTIFY the parent hears
// STN_CLICKED and STN_DBLCLK, and a click reaches the static (without it,
// the static is transparent to the mouse: HTTRANSPARENT).
//
// WM_GETDLGCODE answers DLGC_STATIC: a dialog manager that finds a static's
// mnemonic gives the focus to the next tab stop after it.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the STATIC class; idempotent.
void registerStaticClass();
LRESULT staticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The lower-case mnemonic letter of a control's text (the character after
// a single "&"), or 0 when it has none; a static with SS_NOPREFIX and an
// image static have none. For the dialog manager's mnemonics.
char controlMnemonic(HWND control);

}  // namespace win
