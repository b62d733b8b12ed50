// The COMBOBOX window class: a selection field over a LISTBOX that holds
// the items. CBS_SIMPLE shows an EDIT above a list that always shows;
// CBS_DROPDOWN an EDIT and a button; CBS_DROPDOWNLIST the selected item and
// a button. The dropped list is a topmost popup LISTBOX below the combo
// (above it when it does not fit the work area), as wide as the combo (or
// CB_SETDROPPEDWIDTH) and as tall as the items, at most CB_SETMINVISIBLE
// rows (30 by default).
//
// While the list is dropped the combo holds the capture: moving over the
// list tracks the item under the pointer, releasing on it chooses it, a
// press outside the combo and the list closes without choosing. F4 and
// Alt+Down/Up open and close; Up, Down, Home, End and the page keys move
// the selection (in the list when dropped); Enter closes choosing, Escape
// closes and puts back the selection the list opened with. Letters typed
// into a drop-down list select the next item starting with them (letters
// within a second add up); the wheel moves the selection of a closed
// combo and scrolls an open list.
//
// The parent hears, by WM_COMMAND: CBN_DROPDOWN before the list shows,
// CBN_SELCHANGE for each change the user makes, then CBN_SELENDOK (chosen)
// or CBN_SELENDCANCEL (not), then CBN_CLOSEUP; CBN_EDITUPDATE and
// CBN_EDITCHANGE for the edit's changes, CBN_SETFOCUS, CBN_KILLFOCUS and
// CBN_DBLCLK (a simple combo's list). WM_GETDLGCODE asks for arrows and
// characters, and for every key while the list is dropped (so that a
// dialog's Enter and Escape close the list instead of the dialog).
//
// CB_SETITEMHEIGHT outside 1..255 answers CB_ERR.
//
// Owner-drawn combos (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE) ask their
// parent with ODT_COMBOBOX records naming the combo: WM_MEASUREITEM for the
// selection field first (itemID -1), then for the rows (once, or per item
// when variable); WM_DRAWITEM for the rows of the list and for a drop-down
// list's field (ODS_COMBOBOXEDIT, itemID the selection or -1); WM_DELETEITEM
// for every item that goes; WM_COMPAREITEM to sort items that are data only
// (without CBS_HASSTRINGS, where CB_ADDSTRING's argument is the item's
// data).
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the COMBOBOX class; idempotent.
void registerComboBoxClass();
LRESULT comboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
