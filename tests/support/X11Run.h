// The main of the tests on the X display: the X11 screen is installed for
// the whole run and removed after it.
#pragma once

#include "platform/window/BackendBootstrap.h"

#include <gtest/gtest.h>

#include <iostream>

namespace testing_support {

// Runs every test with the X11 screen installed; `beforeUninstall` (when
// given) runs after the tests, while the screen is still there. Without an
// X display it says so and fails the run.
inline int runAllTestsOnX11(void (*beforeUninstall)() = nullptr) {
    if (!win::installBackend("x11")) {
        std::cerr << "no X display\n";
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    if (beforeUninstall)
        beforeUninstall();
    win::uninstallBackend();
    return result;
}

}  // namespace testing_support
