/*
 * Checks a region held as rectangles in horizontal bands. Right and bottom edges are exclusive, so
 * a hole ending at 5 leaves the point (5, 5) inside.
 */
#include "platform/window/BandRegion.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;

TEST(BandRegion, SubtractLeavesBandsAroundTheHole) {
    BandRegion r(RECT{0, 0, 10, 10});
    r.subtract(RECT{2, 2, 5, 5});
    EXPECT_FALSE(r.contains(POINT{3, 3}));
    EXPECT_TRUE(r.contains(POINT{5, 5}));
    EXPECT_EQ(r.box(), (RECT{0, 0, 10, 10}));
    // Ordered by top, then left; the hole splits rows 2 to 4 in two.
    const std::vector<RECT> bands{{0, 0, 10, 2}, {0, 2, 2, 5}, {5, 2, 10, 5}, {0, 5, 10, 10}};
    EXPECT_EQ(r.rects(), bands);
}

TEST(BandRegion, EmptyRectanglesAddNothing) {
    BandRegion r;
    r.unite(RECT{5, 5, 5, 9});
    r.unite(RECT{5, 5, 2, 9});
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.box(), RECT{});
    r.unite(RECT{0, 0, 1, 1});
    r.intersect(RECT{3, 3, 4, 4});
    EXPECT_TRUE(r.empty());
}

TEST(BandRegion, HostileRectanglesAreBoundedInsteadOfOverflowing) {
    // The width, 4000000000, does not fit a signed 32-bit integer.
    BandRegion r(RECT{-2000000000, -2000000000, 2000000000, 2000000000});
    EXPECT_TRUE(r.contains(POINT{0, 0}));
    r.intersect(RECT{0, 0, 10, 10});
    EXPECT_EQ(r.box(), (RECT{0, 0, 10, 10}));
}
