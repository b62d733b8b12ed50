// The tree view class ("SysTreeView32"): items in a hierarchy, shown as
// rows of labels indented by level, with buttons and lines, one selected
// item, expansion, label editing in place, and scrolling.
//
// Items are named by handles that are checked: a handle of a deleted item
// or of another tree fails (FALSE or null). Texts and child counts may be
// left to the parent (LPSTR_TEXTCALLBACK, I_CHILDRENCALLBACK), which is
// asked with TVN_GETDISPINFO when they are needed: a child count only when
// the item's button is drawn or the item expands. An item deleted while it
// is asked for reads as empty.
//
// The parent hears, by WM_NOTIFY: TVN_ITEMEXPANDING (TRUE refuses) and
// TVN_ITEMEXPANDED around an expansion the user makes, and around the first
// one TVM_EXPAND makes (until TVE_COLLAPSERESET, which also deletes the
// children); TVN_SELCHANGING (TRUE refuses) and TVN_SELCHANGED with the
// cause (TVC_BYMOUSE, TVC_BYKEYBOARD, TVC_UNKNOWN); TVN_DELETEITEM for
// every item that goes (children before their parent), also when the tree
// is destroyed; TVN_BEGINLABELEDIT (TRUE refuses; the edit control exists
// already, TVM_GETEDITCONTROL) and TVN_ENDLABELEDIT (a null text when the
// edit is cancelled; TRUE keeps the new text). A tree destroyed while a
// label is edited cancels the edit first.
//
// Keys: Up, Down, Home, End, PageUp, PageDown move the selection; Left
// collapses or goes to the parent, Right expands or goes to the first
// child; "+" expands, "-" collapses, "*" expands the whole subtree;
// Backspace goes to the parent; F2 edits the label (TVS_EDITLABELS); Space
// turns the selected item's check box (TVS_CHECKBOXES); letters typed
// within a second find the next shown item starting with them. A click on
// a button toggles the item, on a label or image selects it (and, on the
// selected item with TVS_EDITLABELS, edits it at the release); a double
// click toggles. The wheel and the bars scroll; the horizontal bar spans
// the widest label drawn so far.
//
// Rows: each item counts the rows its shown subtree takes, so expanding,
// collapsing, inserting and deleting touch only the item's ancestors, and
// a row's item is found by going down past whole subtrees.
//
// Images (TVM_SETIMAGELIST): TVSIL_NORMAL draws the item's image (its
// selected image while selected; I_IMAGECALLBACK asks TVN_GETDISPINFO)
// before the label; TVSIL_STATE draws the state image of the item's
// TVIS_STATEIMAGEMASK index (0 none) before that. TVS_CHECKBOXES gives the
// tree its own state list (1 an empty box, 2 a ticked one; new items get
// 1); a click on the box (after NM_CLICK, which answering nonzero keeps
// for the parent) or Space steps it, told by TVN_ITEMCHANGING (TRUE
// refuses) and TVN_ITEMCHANGED. Hit tests answer TVHT_ONITEMSTATEICON and
// TVHT_ONITEMICON.
//
// Painting asks the parent with NM_CUSTOMDRAW (NMTVCUSTOMDRAW): CDDS_PREPAINT
// (CDRF_SKIPDEFAULT draws nothing; CDRF_NOTIFYITEMDRAW asks per item;
// CDRF_NOTIFYPOSTPAINT asks at the end), then CDDS_ITEMPREPAINT for each
// shown row with the item's colours, which the parent may change
// (CDRF_NEWFONT keeps the font it selected, CDRF_SKIPDEFAULT leaves the row
// to it, CDRF_NOTIFYPOSTPAINT adds CDDS_ITEMPOSTPAINT). TVM_SETBKCOLOR and
// TVM_SETTEXTCOLOR replace the window colours (-1: the system's again).
//
// Mouse: a press on an item that moves past the drag distance tells the
// parent TVN_BEGINDRAG (TVN_BEGINRDRAG for the right button) with the press
// point, unless TVS_DISABLEDRAGDROP; a press released in place is NM_CLICK
// or NM_RCLICK. TVM_CREATEDRAGIMAGE makes a one-image list of the item's
// image and label for ImageList_BeginDrag (the caller destroys it).
// TVS_TRACKSELECT marks the item under the pointer hot (drawn in the
// hot-light colour, CDIS_HOT). Unless TVS_NOTOOLTIPS the tree keeps a
// tooltip control (TVM_GETTOOLTIPS) showing, after its delays, the label of
// an item the window cuts, or with TVS_INFOTIP any item's text from
// TVN_GETINFOTIP (pre-filled with the label).
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the tree view class; idempotent.
void registerTreeViewClass();
LRESULT treeViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
