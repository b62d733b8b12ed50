// The networking tests run with the reflected classes of their libraries
// registered, as the program's start-up does.
#include "core/registerCore.h"
#include "network/registerNetwork.h"
#include "world/registerWorld.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VNT::registerCore();
    VNT::registerWorld();
    VNT::registerNetwork();
    return RUN_ALL_TESTS();
}
