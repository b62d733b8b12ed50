// The X display's modes through XRandR, for the display-mode calls
// (DisplayModes.h): a monitor's modes are those of the first output the
// server lists for it, and a change sets that output's CRTC, growing or
// shrinking the screen around the monitors. It keeps an X connection of its
// own.
#pragma once

#include <memory>

namespace win {

class DisplayModeSource;

// Whether the installed back end is the X11 one.
bool x11BackendInstalled();
// Null when no display opens or the server has no XRandR.
std::unique_ptr<DisplayModeSource> makeX11DisplayModes();

}  // namespace win
