/*
 * Checks the floating-point comparison helpers at their edges: the tolerance from eps, its use in
 * fuzzyEq, and how infinities and NaN are treated.
 */
#include "V3D/Scalar.h"

#include <gtest/gtest.h>

#include <limits>

namespace scalar_test {

namespace {

const double inf = std::numeric_limits<double>::infinity();
// Inside scalar_test this name hides the C library's nan(); in an unnamed namespace at global
// scope the two could be ambiguous.
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Scalar, EpsScalesWithMagnitudeButStaysFinite) {
    struct Case {
        double a;
        double expected;
    };
    // For 99 the tolerance is (99 + 1) * 1e-5 = 0.001. Infinity would give an infinite tolerance
    // that accepts everything, so it gets the value for 0.
    const Case cases[] = {
        {0.0, 0.00001}, {inf, 0.00001}, {-inf, 0.00001}, {99.0, 0.001}, {-99.0, 0.001},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(V3D::eps(c.a), c.expected) << "eps(" << c.a << ")";
}

TEST(Scalar, FuzzyEqTakesToleranceFromFirstArgument) {
    struct Case {
        double a, b;
        bool expected;
    };
    // The bound is inclusive, as 0 against 0.00001 shows. Equal infinities need an exact
    // comparison, because inf - inf is NaN.
    const Case cases[] = {
        {100.0, 100.001, true},
        {0.0, 0.00002, false},
        {0.0, 0.00001, true},
        {inf, inf, true},
        {inf, 1.0, false},
        {nan, nan, false},
        {nan, 0.0, false},
        {0.0, nan, false},
        // Tolerance (|a| + 1) * 1e-5 from a = 1000 accepts 0.01; from a = 0 it
        // would not.
        {1000.0, 999.99, true},
        {0.0, 0.0099, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V3D::fuzzyEq(c.a, c.b), c.expected) << "fuzzyEq(" << c.a << ", " << c.b << ")";
}

TEST(Scalar, IsFiniteRejectsInfinitiesAndNaN) {
    EXPECT_TRUE(V3D::isFinite(0.0));
    EXPECT_TRUE(V3D::isFinite(std::numeric_limits<double>::max()));
    EXPECT_FALSE(V3D::isFinite(inf));
    EXPECT_FALSE(V3D::isFinite(-inf));
    EXPECT_FALSE(V3D::isFinite(nan));
}

}  // namespace

}  // namespace scalar_test
