// The chat prompt's tests run with the GUI's classes registered, as the
// program's start-up does.
#include "gui/registerGui.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VNT::registerGui();
    return RUN_ALL_TESTS();
}
