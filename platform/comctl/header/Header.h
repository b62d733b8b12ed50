// The header control (WC_HEADER): a row of column titles over a list. Each
// item has a width, a text, an image and a format; items are drawn in
// their order (HDM_SETORDERARRAY), the index stays the caller's name.
//
// With HDS_BUTTONS a press and release on the same item sends
// HDN_ITEMCLICK and a double click HDN_ITEMDBLCLICK. A press within a few
// pixels of an item's right edge drags its divider: HDN_BEGINTRACK (non-zero
// refuses), HDN_TRACK per move (with HDS_FULLDRAG the width follows at once,
// through HDN_ITEMCHANGING/HDN_ITEMCHANGED), HDN_ENDTRACK and the final
// width through HDN_ITEMCHANGING (non-zero keeps the old one) and
// HDN_ITEMCHANGED. Escape or a lost capture cancels the drag. A double
// click on a divider sends HDN_DIVIDERDBLCLICK. HDM_SETITEM sends the same
// changing/changed pair. HDM_LAYOUT places the header at the top of the
// given area (no height with HDS_HIDDEN).
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the header class; idempotent.
void registerHeaderClass();
LRESULT headerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
