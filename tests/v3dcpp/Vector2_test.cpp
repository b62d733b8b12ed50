/*
 * Checks the arithmetic of V3D::Vector2, above all its rules for division and for unit length.
 * Results are compared exactly where the expected value takes the same float steps, and with a
 * tolerance after normalising.
 */
#include "V3D/Vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vector2_test {

namespace {

using V3D::Vector2;

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(Vector2, SharedConstants) {
    EXPECT_EQ(Vector2::zero(), Vector2(0, 0));
    EXPECT_EQ(Vector2::inf(), Vector2(inf, inf));
}

TEST(Vector2, DivisionRule) {
    struct Case {
        Vector2 v;
        float s;
        Vector2 expected;
    };
    // A zero divisor of either sign gives positive infinity in both components, even for 0 / 0.
    // Other divisors go through the reciprocal, hence 5 * (1 / 3) and not 5 / 3.
    const Case cases[] = {
        {Vector2(0, 0), 0.0f, Vector2(inf, inf)},
        {Vector2(-3, 4), 0.0f, Vector2(inf, inf)},
        {Vector2(-3, 4), -0.0f, Vector2(inf, inf)},
        {Vector2(5, -1), 3.0f, Vector2(5.0f * (1.0f / 3.0f), -1.0f * (1.0f / 3.0f))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v / c.s, c.expected) << "(" << c.v.x << ", " << c.v.y << ") / " << c.s;
        Vector2 w = c.v;
        w /= c.s;
        EXPECT_EQ(w, c.expected) << "in place";
    }
    // A NaN divisor is not zero: the components are multiplied by NaN.
    const Vector2 n = Vector2(1, 2) / nan;
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y));
}

TEST(Vector2, UnitizeOnlyAboveTolerance) {
    Vector2 small(0.0000005f, 0);
    // The length 0.0000005 is below the tolerance, so the result is 0 and the vector stays as it
    // was.
    EXPECT_EQ(small.unitize(0.000001f), 0.0f);
    EXPECT_EQ(small, Vector2(0.0000005f, 0));

    Vector2 v(-3, 4);
    EXPECT_EQ(v.unitize(0.000001f), 5.0f);
    EXPECT_NEAR(v.x, -0.6f, 1e-7f);
    EXPECT_NEAR(v.y, 0.8f, 1e-7f);
}

TEST(Vector2, Arithmetic) {
    const Vector2 a(1, 2), b(3, -4);
    EXPECT_EQ(a + b, Vector2(4, -2));
    EXPECT_EQ(a - b, Vector2(-2, 6));
    EXPECT_EQ(-a, Vector2(-1, -2));
    EXPECT_EQ(a * 3.0f, Vector2(3, 6));
    EXPECT_EQ(a.dot(b), -5.0f);
    EXPECT_EQ(b.length(), 5.0f);
    EXPECT_TRUE(Vector2(nan, 0) != Vector2(nan, 0));
}

}  // namespace

}  // namespace vector2_test
