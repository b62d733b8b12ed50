// The game window's tests on the X display: the reflected classes are
// registered as the program's start-up does, every window is made in
// OpenGL stable (the scene graph is not built), and the X11 screen is
// installed for the whole run.
#include "app/window/BackendChoice.h"
#include "characters/registerCharacters.h"
#include "platform/window/BackendBootstrap.h"

#include "GLV3D/Win32Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("ALSOFT_DRIVERS", "null", 1);
    VNT::registerCharacters();
    VNT::setGraphicsModeReader([] { return int(VNT::GraphicsOpenGLStable); });
    // Latched now, as the program's first window does.
    VNT::processGraphicsMode().get(VNT::readGraphicsMode);
    if (!win::installBackend("x11")) {
        std::cerr << "no X display\n";
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    V3D::Win32Window::destroyShareWindow();
    win::uninstallBackend();
    return result;
}
