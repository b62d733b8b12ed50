// The diagnostics channel's tests on the X display: the X11 screen is
// installed for the whole run.
#include "platform/window/BackendBootstrap.h"

#include <gtest/gtest.h>

#include <iostream>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!win::installBackend("x11")) {
        std::cerr << "no X display\n";
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    win::uninstallBackend();
    return result;
}
