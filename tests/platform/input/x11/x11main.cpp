// The input devices' tests on the X display: the X11 screen is installed
// for the whole run.
#include "support/X11Run.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return testing_support::runAllTestsOnX11();
}
