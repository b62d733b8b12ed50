/*
 * Checks how V3D::Vector4 is built from smaller vectors, divided and compared.
 */
#include "V3D/Vector4.h"

#include <gtest/gtest.h>

#include <limits>

namespace vector4_test {

namespace {

using V3D::Vector4;

const float inf = std::numeric_limits<float>::infinity();

TEST(Vector4, Constructors) {
    EXPECT_EQ(Vector4(V3D::Vector2(1, 2), 3, 4), Vector4(1, 2, 3, 4));
    EXPECT_EQ(Vector4(V3D::Vector3(1, 2, 3), 0), Vector4(1, 2, 3, 0));
    EXPECT_EQ(Vector4(1, 2, 3, 4).xyz(), V3D::Vector3(1, 2, 3));
}

TEST(Vector4, DivisionRule) {
    // A zero divisor gives positive infinity in the four components whatever their signs. Other
    // divisors multiply by the reciprocal, and the expected value repeats those float steps so
    // that it can be compared exactly.
    EXPECT_EQ(Vector4(0, 0, 0, 0) / 0.0f, Vector4(inf, inf, inf, inf));
    EXPECT_EQ(Vector4(-1, 2, -3, 4) / 0.0f, Vector4(inf, inf, inf, inf));
    EXPECT_EQ(Vector4(5, 10, -5, 1) / 3.0f,
              Vector4(5.0f * (1.0f / 3.0f), 10.0f * (1.0f / 3.0f), -5.0f * (1.0f / 3.0f), 1.0f * (1.0f / 3.0f)));
}

TEST(Vector4, EqualityIsExact) {
    EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4));
    EXPECT_TRUE(Vector4(1, 2, 3, 4) != Vector4(1, 2, 3, 5));
}

}  // namespace

}  // namespace vector4_test
