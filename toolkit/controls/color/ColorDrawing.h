// Small drawing steps the colour controls share.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {
class CDC;
class CWnd;
}  // namespace win

namespace VNT {

// A 1-pixel frame: top and left in one colour, right and bottom in the
// other.
void STColorFrame3d(win::CDC* dc, const win::RECT& r, win::COLORREF topLeft, win::COLORREF bottomRight);
// The rectangle in the brush the window's parent answers to
// WM_CTLCOLORSTATIC, else in the button face colour.
void STColorFillParentBack(win::CWnd* window, win::CDC* dc, const win::RECT& r);

}  // namespace VNT
