/*
 * Checks Plane, which stores a unit normal and the distance of the plane from the origin along it.
 * The tests build planes from three points, from a normal and a point, and from equation
 * coefficients, then ask which half space a point is in. Degenerate input is covered too, and it
 * must give non-finite values.
 */
#include "V3D/Plane.h"

#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plane_test {

namespace {

using V3D::Plane;
using V3D::Vector3;
using mathtest::expectNear;
using mathtest::str;

const float inf = std::numeric_limits<float>::infinity();
// The enclosing named namespace keeps this name from clashing with the nan function that <cmath>
// may declare globally.
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(Plane, DefaultIsYZero) {
    const Plane p;
    EXPECT_EQ(p.normal, Vector3(0, 1, 0));
    EXPECT_EQ(p.distance, 0.0f);
}

TEST(Plane, ThroughThreePointsIsCounterClockwiseFromTheNormalSide) {
    // The normal follows (1, 0, 0) x (0, 0, -1) = (0, 1, 0). Swapping the last two points, as
    // below, reverses it.
    const Plane p(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, -1));
    EXPECT_EQ(p.normal, Vector3(0, 1, 0));
    EXPECT_EQ(p.distance, 0.0f);

    const Plane flipped(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(1, 0, 0));
    EXPECT_EQ(flipped.normal, Vector3(0, -1, 0));

    // Normalised, with the distance along the unit normal.
    const Plane raised(Vector3(0, 3, 0), Vector3(4, 3, 0), Vector3(0, 3, -4));
    // The raw cross product is (0, 16, 0), so a distance taken before scaling would be 48.
    EXPECT_EQ(raised.normal, Vector3(0, 1, 0));
    EXPECT_EQ(raised.distance, 3.0f);

    // Collinear points have no normal: non-finite values, no exception.
    EXPECT_FALSE(Plane(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)).normal.isFinite());
}

TEST(Plane, FromNormalAndPointScalesTheNormal) {
    const Plane p(Vector3(0, 0, 2), Vector3(5, 6, 7));
    EXPECT_EQ(p.normal, Vector3(0, 0, 1));
    EXPECT_EQ(p.distance, 7.0f);
    const Plane tilted(Vector3(3, 4, 0), Vector3(1, 1, 9));
    expectNear(tilted.normal, Vector3(0.6f, 0.8f, 0), 1e-7f, "tilted normal");
    // The point (1, 1, 9) gives 0.6 + 0.8 + 0 = 1.4.
    EXPECT_NEAR(tilted.distance, 1.4f, 1e-6f);
}

TEST(Plane, EquationRoundTrip) {
    // 2y - 4 = 0 is the plane y = 2. Both coefficients are divided by the normal's length, and the
    // equation's d is the distance negated.
    const Plane p = Plane::fromEquation(0, 2, 0, -4);
    EXPECT_EQ(p.normal, Vector3(0, 1, 0));
    EXPECT_EQ(p.distance, 2.0f);
    Vector3 n;
    float d = 0;
    p.getEquation(n, d);
    EXPECT_EQ(n, Vector3(0, 1, 0));
    EXPECT_EQ(d, -2.0f);

    // A zero normal divides under the vector rule: an infinite normal.
    EXPECT_EQ(Plane::fromEquation(0, 0, 0, 1).normal, Vector3::inf());
}

TEST(Plane, HalfSpaceContainsClampsInfinitePoints) {
    const Plane p;
    struct Case {
        Vector3 point;
        bool inside;
    };
    const Case cases[] = {
        {Vector3(0, inf, 0), true},       {Vector3(0, -inf, 0), false},  {Vector3(5, 0, -3), true},
        {Vector3(0, -0.0001f, 0), false}, {Vector3(inf, 1, -inf), true}, {Vector3(0, nan, 0), false},
        {Vector3(nan, 1, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.halfSpaceContains(c.point), c.inside) << str(c.point);

    // An infinite point on the far side of a tilted plane.
    const Plane tilted(Vector3(1, 1, 0), Vector3(0, 0, 0));
    EXPECT_TRUE(tilted.halfSpaceContains(Vector3(inf, inf, 0)));
    EXPECT_FALSE(tilted.halfSpaceContains(Vector3(-inf, 0, 0)));
}

}  // namespace

}  // namespace plane_test
