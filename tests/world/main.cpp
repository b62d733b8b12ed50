// The world tests run with the reflected classes of their libraries
// registered, as the program's start-up does, and with the stand-in
// services of the layers above.
#include "core/registerCore.h"
#include "physics/World.h"
#include "world/registerWorld.h"
#include "world/TestServices.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every data model starts a sound system: OpenAL's silent driver, so
    // that the tests need no audio device. OpenAL reads this once.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The kernel throttles steps when it falls behind the wall clock; the
    // tests compare simulated results, which must not follow the machine's
    // load, so they step unthrottled (tests of the throttle set it).
    VNT::World::setThrottle(VNT::World::Disabled);
    VNT::registerCore();
    VNT::registerWorld();
    VNT::test::registerTestServices();
    return RUN_ALL_TESTS();
}
