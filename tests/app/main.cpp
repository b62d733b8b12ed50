// The app tests run with the reflected classes of their libraries
// registered, as the program's start-up does.
#include "app/registerApp.h"
#include "core/registerCore.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VNT::registerCore();
    VNT::registerApp();
    return RUN_ALL_TESTS();
}
