// The list view class ("SysListView32"): items with sub-items shown as a
// report (rows under a header child, one column per sub-item), a list
// (columns of small-icon rows), small icons or icons, with a focused item,
// a selection, label editing in place and scrolling.
//
// Items are named by index. Texts and images may be left to the parent
// (LPSTR_TEXTCALLBACK, I_IMAGECALLBACK), and with LVS_OWNERDATA the parent
// keeps every item (LVM_SETITEMCOUNT gives the count): the control keeps
// only selection and focus, asks LVN_GETDISPINFO for what it draws (only
// the rows shown, after LVN_ODCACHEHINT names them) and LVN_ODFINDITEM for
// type-ahead and LVM_FINDITEM; its selection changes are told item by
// item. Image lists (LVM_SETIMAGELIST) stay the caller's: the list never
// destroys them. A parent may change the items inside any notification: the
// control then stops using the indices it held.
//
// The parent hears, by WM_NOTIFY: LVN_ITEMCHANGING (non-zero refuses) and
// LVN_ITEMCHANGED for every item whose state changes (focus and selection,
// check boxes as state image 1/2), LVN_INSERTITEM, LVN_DELETEITEM,
// LVN_DELETEALLITEMS (non-zero: no LVN_DELETEITEM per item),
// LVN_BEGINLABELEDIT (non-zero refuses) and LVN_ENDLABELEDIT (a null text
// when cancelled; non-zero keeps the text), LVN_COLUMNCLICK for a click on
// a header item (iSubItem the column), LVN_BEGINDRAG when the pointer
// leaves the drag distance with the button down, LVN_KEYDOWN before every
// key, NM_CLICK, NM_DBLCLK then LVN_ITEMACTIVATE, NM_RETURN then
// LVN_ITEMACTIVATE, NM_SETFOCUS/NM_KILLFOCUS. The header's notifications
// pass on to the parent (its answer counts); a double click on a divider
// sizes the column to its content.
//
// Keys: arrows, Home, End, PageUp, PageDown move the focus and select the
// item; with Shift the selection runs from the selection mark, with Ctrl
// only the focus moves (Ctrl+Space toggles the item). Space toggles a check
// box (LVS_EX_CHECKBOXES), Ctrl+A selects all, F2 edits the label
// (LVS_EDITLABELS); characters typed within a second find the next item
// whose label starts with them. A click selects (Ctrl toggles, Shift
// extends); a click on the one selected item edits its label on release.
//
// LVM_SORTITEMS and LVM_SORTITEMSEX sort stably; during the sort the items
// keep their places, so an index a LVM_SORTITEMSEX callback gets names the
// item it reads. A callback that changes the items ends the sort with
// nothing moved.
//
// Not offered: custom and owner draw, tooltips, groups, tiles, work areas,
// free item positions in icon modes, marquee selection, hot tracking,
// column reordering by drag, state kept by the parent (callback masks),
// the type-ahead string (LVM_GETISEARCHSTRING).
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the list view class; idempotent.
void registerListViewClass();
LRESULT listViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
