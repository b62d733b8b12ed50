// Component-wise comparisons of math values for the tests, with a message
// that names the failing case.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Quat.h"
#include "V3D/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace mathtest {

inline std::string str(const V3D::Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

inline void expectNear(const V3D::Vector3& actual, const V3D::Vector3& expected, float tol, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what << ": got " << str(actual);
    EXPECT_NEAR(actual.y, expected.y, tol) << what << ": got " << str(actual);
    EXPECT_NEAR(actual.z, expected.z, tol) << what << ": got " << str(actual);
}

inline void expectNear(const V3D::Matrix3& actual, const V3D::Matrix3& expected, float tol, const std::string& what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[r][c], expected[r][c], tol) << what << ": entry " << r << "," << c;
}

inline void expectNear(const V3D::Quat& actual, const V3D::Quat& expected, float tol, const std::string& what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << what << ": component " << i;
}

// Same bits, so that -0 differs from +0 and NaNs can be compared.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace mathtest
