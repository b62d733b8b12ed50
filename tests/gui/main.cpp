// The GUI tests run with the reflected classes of their libraries
// registered and the GUI roots installed, as the program's start-up does.
#include "gui/registerGui.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VNT::registerGui();
    return RUN_ALL_TESTS();
}
