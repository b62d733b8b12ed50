// Registration of the toolkit's window classes: the default window
// procedure, the standard arrow cursor, the given style and icon.
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

// A null instance means the program's own. TRUE when the class is
// registered afterwards (registering a class that exists is no failure).
win::BOOL STKRegisterWindowClass(win::HINSTANCE instance, const char* className, win::UINT style,
                                 win::HICON icon = nullptr);

}  // namespace VNT
