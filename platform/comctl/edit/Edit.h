// The EDIT window class: single- and multi-line text with a caret,
// selection by keys and mouse, scrolling, the clipboard, one-level undo and
// the styles and messages of EditMessages.h. The parent hears EN_ codes by
// WM_COMMAND (MAKEWPARAM(id, code), the edit), and chooses colours by
// WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC while the edit is read-only or
// disabled.
//
// Text is UTF-8 at the interface and characters inside: positions, limits
// and lengths of EM_ messages count characters. WM_GETTEXT and EM_GETLINE
// copy bytes and never split a character. WM_CHAR carries a character:
// below 0x80 ASCII, 0x80-0xFF one byte of a UTF-8 sequence (a narrow window
// receives bytes), above that a code point. Inserted text is cut at the first
// NUL and invalid UTF-8 becomes U+FFFD; a single-line edit keeps what comes
// before the first line break.
//
// Changes by the user, WM_SETTEXT, EM_REPLACESEL and undo send EN_UPDATE and
// then EN_CHANGE; text cut by the limit (EM_LIMITTEXT, and the width or
// height of an edit that does not scroll that way) sends EN_MAXTEXT.
// Enter in a multi-line edit inserts a line break, except in a dialog (the
// edit was asked WM_GETDLGCODE) without ES_WANTRETURN: then the parent's
// default button (DM_GETDEFID) gets its WM_COMMAND.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the EDIT class; idempotent.
void registerEditClass();
LRESULT editWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The same procedure for the rich-edit classes: EDIT plus the character
// format, background colour, event mask and text mode.
LRESULT richEditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
