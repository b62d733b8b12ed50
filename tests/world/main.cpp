// The world tests run with the reflected classes of their libraries
// registered, as the program's start-up does, and with the stand-in
// services of the layers above.
#include "core/registerCore.h"
#include "world/registerWorld.h"
#include "world/TestServices.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VNT::registerCore();
    VNT::registerWorld();
    VNT::test::registerTestServices();
    return RUN_ALL_TESTS();
}
