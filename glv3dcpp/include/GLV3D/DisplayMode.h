// Display modes for full-screen windows. The screen is asked for the mode at
// the bit depth given, then 32 and then 16 bits, at the refresh rate; when it
// takes none of them, the same three again at any refresh rate.
//
// This platform's screens do not switch modes: a mode is taken when the
// screen as it is can show it (the mode's size fits the screen, 16, 24 or 32
// bits per pixel, any refresh rate), and the mode taken is recorded. The
// full-screen window then covers that part of the unchanged screen.
#pragma once

#include <functional>

namespace V3D {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;  // 0: any

    bool operator==(const DisplayMode& o) const {
        return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel && refreshRate == o.refreshRate;
    }
};

// Makes the tries in order until `screenTakes` answers true for one; true
// when one was taken. A refresh rate of 0 asks for 85.
bool changeDisplayMode(int width, int height, int bitsPerPixel, int refreshRate,
                       const std::function<bool(const DisplayMode&)>& screenTakes);
// The same tries against this platform's screen; the mode taken becomes the
// current display mode.
bool changeDisplayMode(int width, int height, int bitsPerPixel, int refreshRate);
// The mode last taken by the screen; all zeros before any.
DisplayMode currentDisplayMode();

}  // namespace V3D
