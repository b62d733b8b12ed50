// Z-order checks for the controls' tests.
#pragma once

#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace controls_test {

// Whether `upper` comes before `lower` among the top-level windows.
inline bool topLevelAbove(win::HWND upper, win::HWND lower) {
    for (win::HWND w = win::GetTopWindow(nullptr); w; w = win::GetWindow(w, win::GW_HWNDNEXT)) {
        if (w == upper)
            return true;
        if (w == lower)
            return false;
    }
    return false;
}

}  // namespace controls_test
