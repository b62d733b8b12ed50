/*
 * Checks V3D::Vector3: arithmetic, unit vectors, clamping, rounding, hashing, tangent bases and
 * random directions. Results are compared exactly where the expected value takes the same float
 * steps, and through expectNear or EXPECT_NEAR after normalising; str() prints a vector in failure
 * messages. The random test uses the generator that crt_srand and crt_rand share, so it sets the
 * seed before drawing and again at the end.
 */
#include "V3D/Vector3.h"

#include "platform/win/CRuntime.h"
#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vector3_test {

namespace {

using V3D::Vector3;
using mathtest::expectNear;
using mathtest::str;

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(Vector3, SharedConstants) {
    EXPECT_EQ(Vector3::zero(), Vector3(0, 0, 0));
    EXPECT_EQ(Vector3::unitX(), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::unitY(), Vector3(0, 1, 0));
    EXPECT_EQ(Vector3::inf(), Vector3(inf, inf, inf));
    // Compares addresses, not values: both calls must refer to one object.
    EXPECT_EQ(&Vector3::zero(), &Vector3::zero()) << "built once and kept";
}

TEST(Vector3, DivisionByZeroGivesInfiniteVectorWhateverTheVector) {
    // In plain float arithmetic the third vector would give NaN, -infinity and NaN, so the divisor
    // has to be tested before anything is computed.
    const Vector3 cases[] = {Vector3(0, 0, 0), Vector3(-1, 2, 3), Vector3(nan, -inf, 0)};
    for (const Vector3& v : cases) {
        EXPECT_EQ(v / 0.0f, Vector3::inf()) << str(v) << " / 0";
        EXPECT_EQ(v / -0.0f, Vector3::inf()) << str(v) << " / -0";
        Vector3 w = v;
        w /= 0.0f;
        EXPECT_EQ(w, Vector3::inf()) << str(v) << " /= 0";
    }
}

TEST(Vector3, DivisionMultipliesByTheReciprocal) {
    // 5 / 3 and 5 * (1 / 3) differ in the last bit in float.
    ASSERT_NE(5.0f / 3.0f, 5.0f * (1.0f / 3.0f));
    const Vector3 v(5, -5, 1);
    // Written with the same float steps as the division. The ASSERT above makes sure that a plain
    // division by 3 would give another value and be noticed.
    const Vector3 expected(5.0f * (1.0f / 3.0f), -5.0f * (1.0f / 3.0f), 1.0f * (1.0f / 3.0f));
    EXPECT_EQ(v / 3.0f, expected);
    Vector3 w = v;
    w /= 3.0f;
    EXPECT_EQ(w, expected);
}

TEST(Vector3, InequalityIsExactAndNaNAlwaysDiffers) {
    EXPECT_FALSE(Vector3(1, 2, 3) != Vector3(1, 2, 3));
    // nextafter gives the float next to 3, the smallest difference there can be.
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, std::nextafter(3.0f, 4.0f)));
    EXPECT_TRUE(Vector3(nan, 0, 0) != Vector3(nan, 0, 0));
    EXPECT_FALSE(Vector3(0, 0, 0) != Vector3(-0.0f, 0, 0));
}

TEST(Vector3, ArithmeticAndProducts) {
    Vector3 a(1, 2, 3);
    const Vector3 b(-4, 5, 0.5f);
    EXPECT_EQ(a + b, Vector3(-3, 7, 3.5f));
    EXPECT_EQ(a - b, Vector3(5, -3, 2.5f));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
    EXPECT_EQ(a * b, Vector3(-4, 10, 1.5f));
    EXPECT_EQ(a.dot(b), -4.0f + 10.0f + 1.5f);
    EXPECT_EQ(Vector3::unitX().cross(Vector3::unitY()), Vector3(0, 0, 1));
    // The components written out: 1 - 15 = -14, -12 - 0.5 = -12.5 and 5 + 8 = 13.
    EXPECT_EQ(a.cross(b), Vector3(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4));
    // Changes a, so the checks that need its first value stand above.
    a += b;
    EXPECT_EQ(a, Vector3(-3, 7, 3.5f));
    EXPECT_EQ(Vector3(3, 0, 4).length(), 5.0f);
    EXPECT_EQ(Vector3(3, 0, 4).squaredLength(), 25.0f);
}

TEST(Vector3, UnitizeOnlyAboveTolerance) {
    struct Case {
        Vector3 v;
        float tolerance;
        float length;
        Vector3 after;
    };
    // unitize returns the length before scaling, or 0 when it left the vector alone. A result of 0
    // therefore means "not above the tolerance", not "zero vector", as the row with length 2
    // shows.
    const Case cases[] = {
        {Vector3(0.0000005f, 0, 0), 0.000001f, 0.0f, Vector3(0.0000005f, 0, 0)},
        {Vector3(3, 0, 4), 0.000001f, 5.0f, Vector3(0.6f, 0, 0.8f)},
        {Vector3(0, 0, 0), 0.000001f, 0.0f, Vector3(0, 0, 0)},
        // A length equal to the tolerance is not above it.
        {Vector3(0, 2, 0), 2.0f, 0.0f, Vector3(0, 2, 0)},
        {Vector3(0, -2, 0), 1.9f, 2.0f, Vector3(0, -1, 0)},
    };
    for (const Case& c : cases) {
        Vector3 v = c.v;
        EXPECT_EQ(v.unitize(c.tolerance), c.length) << str(c.v);
        expectNear(v, c.after, 1e-7f, "unitize " + str(c.v));
    }
}

TEST(Vector3, DirectionHasNoZeroCheck) {
    expectNear(Vector3(0, 3, 4).direction(), Vector3(0, 0.6f, 0.8f), 1e-7f, "direction");
    // The result is NaN and not the infinity that v / 0.0f gives, so callers have to rule out the
    // zero vector themselves.
    const Vector3 d = Vector3::zero().direction();
    EXPECT_TRUE(std::isnan(d.x) && std::isnan(d.y) && std::isnan(d.z)) << str(d);
}

TEST(Vector3, IsFinite) {
    struct Case {
        Vector3 v;
        bool finite;
    };
    // The largest float must count as finite, which a test on the squared length would get wrong,
    // because the square overflows to infinity.
    const Case cases[] = {
        {Vector3(1, -2, 3), true},   {Vector3(std::numeric_limits<float>::max(), 0, 0), true},
        {Vector3(inf, 0, 0), false}, {Vector3(0, -inf, 0), false},
        {Vector3(0, 0, nan), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.isFinite(), c.finite) << str(c.v);
}

TEST(Vector3, Swizzles) {
    const Vector3 v(1, 2, 3);
    EXPECT_EQ(v.xy(), V3D::Vector2(1, 2));
    EXPECT_EQ(v.xz(), V3D::Vector2(1, 3));
    EXPECT_EQ(v.yz(), V3D::Vector2(2, 3));
    EXPECT_EQ(v.xxx(), Vector3(1, 1, 1));
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 3.0f);
}

TEST(Vector3, MinMaxAreComponentWise) {
    const Vector3 a(1, -5, 3), b(2, -6, 3);
    EXPECT_EQ(a.min(b), Vector3(1, -6, 3));
    EXPECT_EQ(a.max(b), Vector3(2, -5, 3));
}

TEST(Vector3, Clamp) {
    struct Case {
        Vector3 v, low, high, expected;
    };
    // In the last row low is 3 and high is 1: 5 is not below 3 and is then cut to 1, while -5 and
    // 2 are below 3 and become 3.
    const Case cases[] = {
        {Vector3(5, -5, 0.5f), Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(1, 0, 0.5f)},
        // On the bounds.
        {Vector3(0, 1, 0.5f), Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 1, 0.5f)},
        // With low above high the low bound is tested first.
        {Vector3(5, -5, 2), Vector3(3, 3, 3), Vector3(1, 1, 1), Vector3(1, 3, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.clamp(c.low, c.high), c.expected) << str(c.v);
    // A comparison with NaN is false, so neither bound replaces the first component.
    const Vector3 n = Vector3(nan, 2, -2).clamp(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_TRUE(std::isnan(n.x)) << "NaN stays NaN";
    EXPECT_EQ(n.y, 1.0f);
    EXPECT_EQ(n.z, 0.0f);
}

TEST(Vector3, RoundHalvesToEven) {
    struct Case {
        Vector3 v, expected;
    };
    // Vector3int16 rounds halves up instead: 2.5 gives 2 here and 3 there. From 2^24 = 16777216 on
    // a float has no fraction and must come back unchanged, and -1e30 would not survive a detour
    // through a 32-bit integer.
    const Case cases[] = {
        {Vector3(0.5f, 1.5f, -2.5f), Vector3(0, 2, -2)},
        {Vector3(2.5f, 3.5f, -0.5f), Vector3(2, 4, 0)},
        {Vector3(0.49999997f, 0.5000001f, -1.7f), Vector3(0, 1, -2)},
        {Vector3(16777216.0f, -1e30f, 7), Vector3(16777216.0f, -1e30f, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.round(), c.expected) << str(c.v);
}

TEST(Vector3, HashCodeCombinesBitPatterns) {
    // bits(1) + 37 bits(2) + 101 bits(3) modulo 2^32.
    EXPECT_EQ(Vector3(1, 2, 3).hashCode(), 0xD8C00000u);
    EXPECT_EQ(Vector3(0, 0, 0).hashCode(), 0u);
    // These two vectors compare equal and still hash differently, so the sign of a zero matters
    // when a vector is a hash key.
    EXPECT_NE(Vector3(-0.0f, 0, 0).hashCode(), Vector3(0, 0, 0).hashCode());
    EXPECT_EQ(Vector3(-0.0f, 0, 0).hashCode(), 0x80000000u);
}

TEST(Vector3, TangentBasisIsPerpendicularAndUnit) {
    struct Case {
        Vector3 v;
        bool alreadyUnit;
        Vector3 t1, t2;
    };
    // In the rows t2 is the cross product of the unit v and t1; for instance (0, 0, 1) x (0, 1, 0)
    // = (-1, 0, 0).
    const Case cases[] = {
        // x largest: t1 = (-y, x, 0).
        {Vector3(1, 0, 0), true, Vector3(0, 1, 0), Vector3(0, 0, 1)},
        {Vector3(3, 0, 0), false, Vector3(0, 1, 0), Vector3(0, 0, 1)},
        // x not largest: t1 = (0, z, -y).
        {Vector3(0, 0, 1), true, Vector3(0, 1, 0), Vector3(-1, 0, 0)},
        {Vector3(0, 2, 0), false, Vector3(0, 0, -1), Vector3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        Vector3 v = c.v, t1, t2;
        v.tangentBasis(c.alreadyUnit, t1, t2);
        expectNear(t1, c.t1, 1e-7f, "t1 of " + str(c.v));
        expectNear(t2, c.t2, 1e-7f, "t2 of " + str(c.v));
    }

    const Vector3 skew[] = {Vector3(1, 2, 3), Vector3(-4, 0.5f, 0.25f), Vector3(0.1f, -0.2f, 7)};
    for (const Vector3& s : skew) {
        Vector3 v = s, t1, t2;
        // Passing false has v scaled to length 1, which the first check below confirms.
        v.tangentBasis(false, t1, t2);
        EXPECT_NEAR(v.length(), 1.0f, 1e-6f) << "v normalised in place: " << str(s);
        EXPECT_NEAR(t1.length(), 1.0f, 1e-6f) << str(s);
        EXPECT_NEAR(t2.length(), 1.0f, 1e-6f) << str(s);
        EXPECT_NEAR(v.dot(t1), 0.0f, 1e-6f) << str(s);
        EXPECT_NEAR(v.dot(t2), 0.0f, 1e-6f) << str(s);
        EXPECT_NEAR(t1.dot(t2), 0.0f, 1e-6f) << str(s);
    }

    Vector3 v(0, 0, 5), t1, t2;
    // The flag is taken at its word, even for a vector of length 5.
    v.tangentBasis(true, t1, t2);
    EXPECT_EQ(v, Vector3(0, 0, 5)) << "alreadyUnit leaves v alone";
}

// Maps a draw from 0 to 32767 onto the range from -1 to about 1.
float drawToSigned(int r) { return static_cast<float>(r) * (2.0f / 32767.0f) - 1.0f; }

TEST(Vector3, RandomRejectsOutsideTheBallAndDrawsZFirst) {
    // Seed 1 draws 41, 18467, 6334 (outside the ball, rejected), then
    // 26500, 19169, 15724 for z, y and x.
    win::crt_srand(1);
    // The first three draws map to about -0.997, 0.127 and -0.613, whose squares add up to 1.39,
    // so they lie outside the ball. The next three give about 0.41 and are kept.
    const Vector3 v = Vector3::random();
    // The arguments are x, y and z, so the draws appear here in reverse order.
    const Vector3 raw(drawToSigned(15724), drawToSigned(19169), drawToSigned(26500));
    expectNear(v, raw / raw.length(), 1e-6f, "first random vector of seed 1");
    // 11478 is the seventh number of seed 1; a different one would mean that random() drew more or
    // fewer than six.
    EXPECT_EQ(win::crt_rand(), 11478) << "exactly six draws were used";

    for (int i = 0; i < 1000; ++i) {
        const Vector3 u = Vector3::random();
        ASSERT_NEAR(u.length(), 1.0f, 1e-6f) << str(u);
    }
    // Leaves the shared generator at a known seed, whatever number of draws the loop took.
    win::crt_srand(1);
}

}  // namespace

}  // namespace vector3_test
