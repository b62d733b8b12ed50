// The game window's tests on the X display with the scene graph: every
// window is made in the OpenGL experimental mode (the scene graph with no
// fallback, so a failure to start shows), and the X11 screen is installed
// for the whole run.
#include "gamewindow/BackendChoice.h"
#include "characters/registerCharacters.h"
#include "core/content/ContentProvider.h"

#include "support/X11Run.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The scene-graph library's GL render system and Mesa's software driver
// keep some of what they allocate to the end of the process, as fontconfig
// keeps its configuration; the leak checker reads this list in this
// program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:swrast_dri.so\nleak:RenderSystem_GL.so\n";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The data models these cases draw start sound systems: OpenAL's silent
    // driver, so that the cases, which check drawing, give the same results
    // with a sound device or without and play nothing.
    setenv("ALSOFT_DRIVERS", "null", 1);
    VNT::registerCharacters();
    VNT::ContentProvider::setAssetFolder(VANTOR_CONTENT_FOLDER);
    VNT::setGraphicsModeReader([] { return int(VNT::GraphicsOpenGLExperimental); });
    VNT::processGraphicsMode().get(VNT::readGraphicsMode);
    return testing_support::runAllTestsOnX11();
}
