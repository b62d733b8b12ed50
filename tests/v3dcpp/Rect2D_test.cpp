/*
 * Fixes the conventions of Rect2D: edges belong to the rectangle, corners may be given in any
 * order, a union changes the object itself, and corner numbers wrap around.
 */
#include "V3D/Rect2D.h"

#include <gtest/gtest.h>

namespace {

using V3D::Rect2D;
using V3D::Vector2;
using V3D::Vector2int16;

TEST(Rect2D, ContainsIncludesTheEdges) {
    // With the right edge at 30.5, x = 30 is inside and 31 is outside.
    const Rect2D r(10, 20, 30.5f, 40);
    struct Case {
        Vector2int16 p;
        bool inside;
    };
    const Case cases[] = {
        {Vector2int16(10, 20), true},  {Vector2int16(30, 40), true},          {Vector2int16(20, 30), true},
        {Vector2int16(9, 30), false},  {Vector2int16(31, 30), false},         {Vector2int16(20, 41), false},
        {Vector2int16(20, 19), false}, {Vector2int16(-32768, -32768), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(c.p), c.inside) << "(" << c.p.x << ", " << c.p.y << ")";
}

TEST(Rect2D, FromCornersSortsEachAxis) {
    EXPECT_EQ(Rect2D::fromCorners(Vector2(5, 1), Vector2(2, 7)), Rect2D(2, 1, 5, 7));
    EXPECT_EQ(Rect2D::fromCorners(Vector2(2, 7), Vector2(5, 1)), Rect2D(2, 1, 5, 7));
}

// The result takes the smaller low edge and the larger high edge per axis: x gives -5 and 10, y
// gives 0 and 20.
TEST(Rect2D, UnionWithGrowsInPlace) {
    Rect2D r(0, 0, 10, 10);
    r.unionWith(Rect2D(-5, 2, 8, 20));
    EXPECT_EQ(r, Rect2D(-5, 0, 10, 20));
}

TEST(Rect2D, CornerIndexWrapsModuloFour) {
    const Rect2D r(1, 2, 3, 4);
    struct Case {
        int i;
        Vector2 expected;
    };
    // Negative indices wrap upwards, so -1 is corner 3, where a plain % would leave -1.
    const Case cases[] = {
        {0, Vector2(1, 2)}, {1, Vector2(3, 2)},  {2, Vector2(3, 4)},  {3, Vector2(1, 4)},
        {5, Vector2(3, 2)}, {-1, Vector2(1, 4)}, {-4, Vector2(1, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.corner(c.i), c.expected) << "corner " << c.i;
}

}  // namespace
