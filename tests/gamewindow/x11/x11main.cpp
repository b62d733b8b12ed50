// The game window's tests on the X display: the reflected classes are
// registered as the program's start-up does, every window is made in
// OpenGL stable (the scene graph is not built), and the X11 screen is
// installed for the whole run.
#include "gamewindow/BackendChoice.h"
#include "characters/registerCharacters.h"

#include "GLV3D/Win32Window.h"

#include "support/X11Run.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The data models these cases draw start sound systems: OpenAL's silent
    // driver, so that the cases, which check drawing, give the same results
    // with a sound device or without and play nothing.
    setenv("ALSOFT_DRIVERS", "null", 1);
    VNT::registerCharacters();
    VNT::setGraphicsModeReader([] { return int(VNT::GraphicsOpenGLStable); });
    // Latched now, as the program's first window does.
    VNT::processGraphicsMode().get(VNT::readGraphicsMode);
    return testing_support::runAllTestsOnX11(&V3D::Win32Window::destroyShareWindow);
}
