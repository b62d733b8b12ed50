// The graphics tests run with the reflected classes of their libraries
// registered, as the program's start-up does.
#include "Rendering/settings/registerGraphics.h"
#include "characters/registerCharacters.h"
#include "core/registerCore.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The statistics feed's tests draw real data models, each of which
    // starts a sound system: OpenAL's silent driver needs no audio device.
    setenv("ALSOFT_DRIVERS", "null", 1);
    VNT::registerCore();
    VNT::registerCharacters();
    VNT::registerGraphics();
    return RUN_ALL_TESTS();
}
