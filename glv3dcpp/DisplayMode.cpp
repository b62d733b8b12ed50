/*
 * Picks the first display mode that a test accepts from a short list of fallbacks, and remembers
 * it for currentDisplayMode(). The version without a test supplies its own, which records the mode
 * and leaves the real screen as it is.
 */
#include "GLV3D/DisplayMode.h"

#include "platform/window/SystemTables.h"

namespace V3D {

namespace {

DisplayMode& recordedMode() {
    static DisplayMode mode;
    return mode;
}

}  // namespace

bool changeDisplayMode(int width, int height, int bitsPerPixel, int refreshRate,
                       const std::function<bool(const DisplayMode&)>& screenTakes) {
    // The rate outlasts the depth: a request for 24 bits at rate 0 tries 24, 32 and 16 bits at 85,
    // then the same depths at rate 0.
    const int depths[] = {bitsPerPixel, 32, 16};
    const int rates[] = {refreshRate == 0 ? 85 : refreshRate, 0};
    for (const int rate : rates)
        for (const int bits : depths)
            if (screenTakes(DisplayMode{width, height, bits, rate}))
                return true;
    return false;
}

bool changeDisplayMode(int width, int height, int bitsPerPixel, int refreshRate) {
    return changeDisplayMode(width, height, bitsPerPixel, refreshRate, [](const DisplayMode& m) {
        const bool depthShown = m.bitsPerPixel == 16 || m.bitsPerPixel == 24 || m.bitsPerPixel == 32;
        const bool fits = m.width > 0 && m.height > 0 && m.width <= win::GetSystemMetrics(win::SM_CXSCREEN) &&
                          m.height <= win::GetSystemMetrics(win::SM_CYSCREEN);
        if (!depthShown || !fits)
            return false;
        // The rate is not tested here, so a fitting request with rate 0 is recorded as 85.
        recordedMode() = m;
        return true;
    });
}

DisplayMode currentDisplayMode() { return recordedMode(); }

}  // namespace V3D
