// Waiting on the X display for a state, not for a time: the tests that play
// another program through a second X connection dispatch their messages
// until what they check is there.
#pragma once

#include "platform/uitest/Screen.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace testing_support {

// Lets the server catch up with `other` (when given), dispatches our
// messages and repeats until `reached` holds: false when it never does
// within a bound that only a hang reaches.
inline bool settleUntil(Display* other, const std::function<bool()>& reached, int boundMilliseconds = 60000) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMilliseconds);
    for (;;) {
        if (other)
            XSync(other, False);
        uitest::Screen::pump();
        if (reached())
            return true;
        if (std::chrono::steady_clock::now() > bound)
            return false;
        usleep(2000);
    }
}

}  // namespace testing_support
