// The rendering tests run with the reflected classes of the layers below
// registered, as the program's start-up does: the render chunks follow
// parts, images and characters of real data models.
#include "characters/registerCharacters.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every data model starts a sound system: OpenAL's silent driver, so
    // that the tests need no audio device.
    setenv("ALSOFT_DRIVERS", "null", 1);
    VNT::registerCharacters();
    return RUN_ALL_TESTS();
}
