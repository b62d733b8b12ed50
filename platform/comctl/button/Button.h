// The BUTTON window class: push and default push buttons, check boxes (two
// and three states, manual and automatic), radio buttons (automatic ones
// uncheck the others of their group: the siblings from the WS_GROUP before
// them to the next WS_GROUP), group boxes, owner-drawn buttons (the parent
// draws them at WM_DRAWITEM with ODS_SELECTED while pressed, ODS_FOCUS,
// ODS_DISABLED, ODS_DEFAULT), push-like check and radio buttons, text on
// the left, several lines, and icon or bitmap faces (BM_SETIMAGE).
//
// A press of the left button or of Space pushes the button; releasing it
// over the button clicks: an automatic check box or radio button changes
// its check, then the parent hears BN_CLICKED by WM_COMMAND. BM_CLICK does
// the same as a press and release of the mouse. The focus rectangle is
// drawn once the keyboard has been used in the window (the top-level's
// UISF_HIDEFOCUS is clear). The parent chooses colours by WM_CTLCOLORBTN
// (WM_CTLCOLORSTATIC for check boxes, radio buttons and group boxes).
//
// WM_GETDLGCODE: push buttons DLGC_BUTTON with DLGC_DEFPUSHBUTTON or
// DLGC_UNDEFPUSHBUTTON, radio buttons DLGC_BUTTON | DLGC_RADIOBUTTON, other
// buttons DLGC_BUTTON, group boxes DLGC_STATIC. A dialog manager moves the
// default frame with BM_SETSTYLE (BS_DEFPUSHBUTTON or BS_PUSHBUTTON).
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// Registers the BUTTON class; idempotent.
void registerButtonClass();
LRESULT buttonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
