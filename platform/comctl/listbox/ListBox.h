// The LISTBOX window class: strings and item data, sorted or in order,
// single, multiple (LBS_MULTIPLESEL) or extended (LBS_EXTENDEDSEL)
// selection, owner drawing with fixed or variable heights, searching,
// type-ahead, scrolling by keys, wheel and WM_VSCROLL.
//
// Owner-drawn lists without LBS_HASSTRINGS keep each item's data only:
// the list never reads through it (searches compare the values, sorting
// asks the parent with WM_COMPAREITEM, LB_GETTEXT copies the value).
// WM_MEASUREITEM goes to the parent once at creation (LBS_OWNERDRAWFIXED)
// or once per added item (LBS_OWNERDRAWVARIABLE); WM_DRAWITEM once per
// shown item per paint. WM_DELETEITEM goes to the parent once for every
// item that leaves (LB_DELETESTRING, LB_RESETCONTENT, destruction) of an
// owner-drawn list, or with nonzero data. The parent hears LBN_SELCHANGE
// and LBN_DBLCLK (with LBS_NOTIFY) for changes the user makes, and
// LBN_SETFOCUS and LBN_KILLFOCUS, by WM_COMMAND; it chooses colours by
// WM_CTLCOLORLISTBOX.
//
// Without LBS_NOINTEGRALHEIGHT a list of fixed-height items shrinks to a
// whole number of rows. Typing letters selects the next item starting with
// them (the letters typed within a second add up).
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the LISTBOX class; idempotent.
void registerListBoxClass();
LRESULT listBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
