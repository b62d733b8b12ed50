// Message boxes drawn by the dialog manager. RegisterControlClasses installs
// them as the window layer's message boxes (setMessageBoxProvider), so
// MessageBox and the framework's AfxMessageBox show them on any screen.
//
// The box: a popup with the caption (empty: "Error"), the icon of
// MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION or MB_ICONASTERISK, the
// text wrapped at three quarters of the work area's width (no prefixes),
// and the buttons of MB_OK … MB_RETRYCANCEL centred below, MB_DEFBUTTON2 or
// 3 choosing the default (which has the focus). It is centred on the
// owner's monitor's work area and modal to the owner. Escape and the close
// command answer IDCANCEL when there is a Cancel button, IDOK when OK is the
// only button, and nothing otherwise. The answer is the button's id; 0 when
// the box could not be made or the loop ended without an answer.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

int drawnMessageBox(HWND owner, const char* text, const char* caption, UINT type);
void installDrawnMessageBoxes();

}  // namespace win
