/*
 * Records the modes V3D::changeDisplayMode offers its callback, to pin their order and the stop at
 * the first one accepted.
 */
#include "GLV3D/DisplayMode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using V3D::DisplayMode;

TEST(DisplayMode, TriesTheDepthsAtTheRateThenAtAnyRate) {
    std::vector<DisplayMode> tried;
    const auto refuse = [&](const DisplayMode& m) {
        tried.push_back(m);
        return false;
    };
    EXPECT_FALSE(V3D::changeDisplayMode(1024, 768, 32, 0, refuse));
    // The depths go as asked, 32, 16, so asking for 32 repeats it; the rate of 0 passed in is
    // first tried as 85.
    const std::vector<DisplayMode> expected = {{1024, 768, 32, 85}, {1024, 768, 32, 85}, {1024, 768, 16, 85},
                                               {1024, 768, 32, 0},  {1024, 768, 32, 0},  {1024, 768, 16, 0}};
    EXPECT_EQ(tried, expected);

    // The first mode taken ends the tries.
    tried.clear();
    EXPECT_TRUE(V3D::changeDisplayMode(800, 600, 24, 60, [&](const DisplayMode& m) {
        tried.push_back(m);
        return m.bitsPerPixel == 16;
    }));
    const std::vector<DisplayMode> untilSixteen = {{800, 600, 24, 60}, {800, 600, 32, 60}, {800, 600, 16, 60}};
    EXPECT_EQ(tried, untilSixteen);
}

}  // namespace
