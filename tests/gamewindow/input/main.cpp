// The input tests run with the reflected classes of the core and the world
// registered, as the program's start-up does.
#include "core/registerCore.h"
#include "world/registerWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every data model starts a sound system: OpenAL's silent driver.
    setenv("ALSOFT_DRIVERS", "null", 1);
    VNT::registerCore();
    VNT::registerWorld();
    return RUN_ALL_TESTS();
}
