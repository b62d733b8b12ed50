// Small drawing pieces that several looks of the command bars share.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/win/WinBase.h"

namespace win {
class CDC;
}

namespace VNT::STKThemeDrawing {

// The text of an edit or combo box in the box, single line and ended with
// an ellipsis, until the control's own window shows it. Nothing for empty
// text.
void DrawBoxText(win::CDC* dc, const win::CString& text, win::RECT rect, win::COLORREF color);
// The dot pairs of a resizable popup's grip: type 2 a row of four across
// the top centre (vertical resizing only), else three in the bottom-right
// corner; light dots below and right of dark ones.
void DrawResizeGripDots(win::CDC* dc, const win::RECT& rect, int kind, win::COLORREF light, win::COLORREF dark);

}  // namespace VNT::STKThemeDrawing
