// One display mode and a source of a monitor's modes, apart from the
// display-mode calls (DisplayModes.h) so that the X11 source compiles
// beside Xlib's macros.
#pragma once

#include "platform/window/WinTypes.h"

#include <vector>

namespace win {

// The results of a mode change.
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_BADFLAGS = -4;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

// One display mode; the depth is bits per pixel, the rate is in hertz
// (0: whatever the device uses).
struct DisplayMode {
    DWORD width = 0;
    DWORD height = 0;
    DWORD bitsPerPixel = 32;
    DWORD frequency = 0;
    bool operator==(const DisplayMode& o) const {
        return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel && frequency == o.frequency;
    }
    bool operator!=(const DisplayMode& o) const { return !(*this == o); }
};

// Where a device's modes come from. Monitors are numbered as the monitor
// list numbers them (0 the primary one).
class DisplayModeSource {
public:
    virtual ~DisplayModeSource() = default;
    // The monitor's modes; false for a monitor the source does not know.
    virtual bool modes(int monitor, std::vector<DisplayMode>* out) = 0;
    virtual bool current(int monitor, DisplayMode* out) = 0;
    // Switches the monitor to one of its modes.
    virtual LONG apply(int monitor, const DisplayMode& mode) = 0;
    // The size the monitor list reports for the monitor instead of the
    // screen's, when the source's modes are not the screen's own.
    virtual bool shownSize(int /*monitor*/, SIZE* /*size*/) { return false; }
};

}  // namespace win
