// The keys that edit text belong to the text box that has the focus: no
// accelerator table may take them from it. The frames ask before they
// translate a key (CFrameWnd, CMDIFrameWnd, and the toolkit's command-bar
// site for its shortcut manager), so Delete in a name box deletes a
// character, never the selected part.
//
// A text box: a window of the edit classes (edits, a combo box's edit, the
// in-place and rename edits that subclass one), or one that answers
// WM_GETDLGCODE with DLGC_HASSETSEL, or with DLGC_WANTALLKEYS and
// DLGC_WANTCHARS together (an editor of its own, as the code editor).
//
// The keys: typed characters (WM_CHAR other than Tab, Return and Escape);
// Delete, Backspace, Insert, Home, End, Page Up, Page Down and the arrows
// with any of Shift and Ctrl (Backspace with Alt too); Ctrl+A, C, X, V, Z
// and Y, with Shift or without. Every other key (Ctrl+S, F5, Alt for the
// menus) still reaches the accelerators.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

BOOL AfxIsTextBoxKey(const MSG* msg);

}  // namespace win
