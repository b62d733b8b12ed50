// The display-mode list of the debug setting and the marker a changed mode
// leaves: both are read with the same item parser.
#include "platform/window/DisplayModes.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Tries the same bytes two ways: straight through parseDisplayModes, then as the contents of the
// marker file that restoreDisplayModesLeftChanged works from. The marker path and a fake source
// with one mode are set on the first run, before any restore.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<win::DisplayMode> modes;
    std::size_t desktop = 0;
    std::string error;
    if (win::parseDisplayModes(text, &modes, &desktop, &error)) {
        if (modes.empty() || desktop >= modes.size())
            __builtin_trap();
        // Each parsed mode is formatted and parsed alone, so a list of three modes makes three
        // round trips, each giving back one equal mode.
        for (const win::DisplayMode& m : modes) {
            std::vector<win::DisplayMode> again;
            std::size_t one = 0;
            if (!win::parseDisplayModes(win::formatDisplayMode(m), &again, &one, &error) || again.size() != 1 ||
                again[0] != m)
                __builtin_trap();
        }
    }
    // The process id keeps fuzzing processes running side by side off each other's marker.
    static const std::string marker = "/tmp/vantor-displaymodes-fuzz-" + std::to_string(getpid());
    static bool once = [] {
        win::setDisplayModeMarkerPath(marker);
        win::setDisplayModeSource(win::makeFakeDisplayModes({win::DisplayMode{1280, 1024, 32, 0}}, 0));
        return true;
    }();
    (void)once;
    std::ofstream(marker, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    win::restoreDisplayModesLeftChanged();
    return 0;
}
