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
// Backspace goes to the parent; F2 edits the label (TVS_EDITLABELS);
// letters typed within a second find the next visible item starting with
// them. A click on a button toggles the item, on a label selects it (and,
// on the selected item with TVS_EDITLABELS, edits it); a double click
// toggles. The wheel and the vertical bar scroll.
//
// Not offered: image lists and state images (TVS_CHECKBOXES), custom draw,
// drag images and TVN_BEGINDRAG, tooltips, horizontal scrolling.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the tree view class; idempotent.
void registerTreeViewClass();
LRESULT treeViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
