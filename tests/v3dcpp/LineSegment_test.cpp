/*
 * Tests a segment kept as an origin and an unnormalised direction that reaches to its other end.
 * Closest points are clamped to the ends, and a segment of no length gives the infinite vector.
 */
#include "V3D/LineSegment.h"

#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

namespace {

using V3D::LineSegment;
using V3D::Vector3;

TEST(LineSegment, EndPoints) {
    const LineSegment s = LineSegment::fromTwoPoints(Vector3(1, 1, 1), Vector3(4, 5, 1));
    EXPECT_EQ(s.origin, Vector3(1, 1, 1));
    EXPECT_EQ(s.direction, Vector3(3, 4, 0));
    struct Case {
        int i;
        Vector3 expected;
    };
    // Only index 1 selects the far end; other values, even 5 and -1, give the origin.
    const Case cases[] = {{0, Vector3(1, 1, 1)}, {1, Vector3(4, 5, 1)}, {5, Vector3(1, 1, 1)}, {-1, Vector3(1, 1, 1)}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.endPoint(c.i), c.expected) << "endPoint " << c.i;
        EXPECT_EQ(s.point(c.i), c.expected) << "point " << c.i;
    }
}

TEST(LineSegment, ClosestPoint) {
    const LineSegment s = LineSegment::fromTwoPoints(Vector3(0, 0, 0), Vector3(2, 0, 0));
    struct Case {
        Vector3 p, expected;
    };
    // The position along the segment is p · d / d · d: for (7, 0, 0) it is 14 / 4 = 3.5, clamped
    // to 1.
    const Case cases[] = {
        {Vector3(1, 5, 0), Vector3(1, 0, 0)},  {Vector3(-3, 1, 0), Vector3(0, 0, 0)},
        {Vector3(7, 0, 0), Vector3(2, 0, 0)},  {Vector3(0, 0, 3), Vector3(0, 0, 0)},
        {Vector3(2, -1, 0), Vector3(2, 0, 0)}, {Vector3(0.5f, 0, -9), Vector3(0.5f, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.closestPoint(c.p), c.expected) << mathtest::str(c.p);
}

TEST(LineSegment, ZeroLengthSegmentGivesInfiniteVector) {
    const LineSegment s = LineSegment::fromTwoPoints(Vector3(1, 2, 3), Vector3(1, 2, 3));
    EXPECT_EQ(s.closestPoint(Vector3(5, 5, 5)), Vector3::inf());
    EXPECT_EQ(s.closestPoint(Vector3(1, 2, 3)), Vector3::inf());
}

}  // namespace
