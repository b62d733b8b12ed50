// The script tests run with the reflected classes of their libraries
// registered, as the program's start-up does.
#include "core/registerCore.h"
#include "script/ScriptRegistration.h"
#include "world/registerWorld.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VNT::registerCore();
    VNT::registerWorld();
    VNT::registerScript();
    return RUN_ALL_TESTS();
}
