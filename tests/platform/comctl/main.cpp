// The controls' tests: the classes are registered once, before any test
// makes a window, as an application does at start-up.
#include "platform/comctl/ControlClasses.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    win::RegisterControlClasses();
    return RUN_ALL_TESTS();
}
