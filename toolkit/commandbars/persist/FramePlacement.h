// A frame's window placement kept in the application's registry key as a
// 44-byte binary value (little-endian 32-bit fields in the placement
// record's order): saved when the frame closes, restored when it opens.
#pragma once

#include "platform/window/Windows.h"

namespace win {
class CWnd;
}

namespace VNT {

// FALSE without a frame window or when its placement cannot be read; the
// placement then shows normally unless it was maximised, and its 44 bytes
// are written under the section and entry.
win::BOOL STKSaveFramePlacement(win::WINDOWPLACEMENT& placement, win::CWnd* frame,
                                const char* entry = "Window Position", const char* section = "Settings");
// TRUE only for a value of exactly 44 bytes, which then becomes the
// placement; otherwise the placement is left as it was.
win::BOOL STKLoadFramePlacement(win::WINDOWPLACEMENT& placement, const char* entry = "Window Position",
                                const char* section = "Settings");
// Loads the placement and gives it to the frame window.
win::BOOL STKRestoreFramePlacement(win::WINDOWPLACEMENT& placement, win::CWnd* frame,
                                   const char* entry = "Window Position", const char* section = "Settings");

}  // namespace VNT
