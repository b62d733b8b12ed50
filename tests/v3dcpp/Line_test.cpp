/*
 * Tests building a line from a point and a direction, and intersecting it with a plane. Results
 * are exact points, or the infinite vector where no single point exists.
 */
#include "V3D/Line.h"

#include "V3D/Plane.h"
#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

namespace {

using V3D::Line;
using V3D::Plane;
using V3D::Vector3;

TEST(Line, FromPointAndDirectionNormalises) {
    const Line l = Line::fromPointAndDirection(Vector3(1, 2, 3), Vector3(0, -4, 3));
    EXPECT_EQ(l.point, Vector3(1, 2, 3));
    // The direction has length 5, so it becomes (0, -0.8, 0.6).
    mathtest::expectNear(l.direction, Vector3(0, -0.8f, 0.6f), 1e-7f, "direction");
}

TEST(Line, IntersectionWithPlane) {
    struct Case {
        Vector3 point, direction;
        Plane plane;
        Vector3 expected;
    };
    // The default plane is y = 0, and fromEquation(1, 0, 0, -3) is x - 3 = 0. Since a line runs
    // both ways, starting at y = 5 and pointing up still meets the plane, 5 units backwards.
    const Case cases[] = {
        // Parallel, above the plane.
        {Vector3(0, 1, 0), Vector3(1, 0, 0), Plane(), Vector3::inf()},
        // Parallel and lying in the plane: still no single point.
        {Vector3(0, 0, 0), Vector3(0, 0, 1), Plane(), Vector3::inf()},
        {Vector3(2, 5, 0), Vector3(0, -1, 0), Plane(), Vector3(2, 0, 0)},
        // The plane is met behind the point as well.
        {Vector3(2, 5, 0), Vector3(0, 1, 0), Plane(), Vector3(2, 0, 0)},
        {Vector3(0, 0, 0), Vector3(1, 0, 0), Plane::fromEquation(1, 0, 0, -3), Vector3(3, 0, 0)},
    };
    for (const Case& c : cases) {
        const Line l = Line::fromPointAndDirection(c.point, c.direction);
        EXPECT_EQ(l.intersection(c.plane), c.expected)
            << mathtest::str(c.point) << " along " << mathtest::str(c.direction);
    }
}

}  // namespace
