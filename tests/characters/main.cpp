// The character tests run with the reflected classes of their libraries
// registered, as the program's start-up does.
#include "characters/registerCharacters.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VNT::registerCharacters();
    return RUN_ALL_TESTS();
}
