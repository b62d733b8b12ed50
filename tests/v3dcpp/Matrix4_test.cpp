/*
 * Checks how Matrix4 is built from a coordinate frame, its exact equality, and its two projection
 * matrices. Projection entries are compared with values worked out by hand, then points of the
 * view volume are sent through the matrix with the local times helper to see where they land. Near
 * and far are positive distances along -Z, so the test points have negative z.
 */
#include "V3D/Matrix4.h"

#include "V3D/CoordinateFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using V3D::Matrix4;
using V3D::Vector4;

TEST(Matrix4, FromCoordinateFrameAppendsTranslationColumnAndUnitRow) {
    const V3D::CoordinateFrame f(V3D::Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9), V3D::Vector3(-1, -2, -3));
    const Matrix4 m(f);
    EXPECT_EQ(m, Matrix4(1, 2, 3, -1, 4, 5, 6, -2, 7, 8, 9, -3, 0, 0, 0, 1));
    EXPECT_EQ(m.getRow(1), Vector4(4, 5, 6, -2));
    EXPECT_EQ(m.getRow(3), Vector4(0, 0, 0, 1));
}

TEST(Matrix4, ClearAndDefault) {
    Matrix4 m;
    EXPECT_EQ(m, Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    m.clear();
    EXPECT_EQ(m, Matrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(Matrix4, EqualityIsExactOnEveryEntry) {
    const Matrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            Matrix4 b = a;
            // All entries are below 100, so each one moves up by a single float step.
            b[r][c] = std::nextafter(b[r][c], 100.0f);
            EXPECT_TRUE(a != b) << r << "," << c;
            EXPECT_FALSE(a == b) << r << "," << c;
        }
    }
    EXPECT_FALSE(a != a);
}

// Multiplies m by a column vector. The result is not divided by w, so the perspective checks do
// that themselves.
Vector4 times(const Matrix4& m, const Vector4& v) {
    Vector4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z + m[i][3] * v.w;
    return r;
}

TEST(Matrix4, OrthogonalProjection) {
    // In x, 2/(6+2) = 0.25 and -(6-2)/8 = -0.5. In z, -2/(11-1) = -0.2 and -(11+1)/10 = -1.2.
    const Matrix4 m = Matrix4::orthogonalProjection(-2, 6, -1, 3, 1, 11);
    EXPECT_EQ(m, Matrix4(0.25f, 0, 0, -0.5f, 0, 0.5f, 0, -0.5f, 0, 0, -0.2f, -1.2f, 0, 0, 0, 1));
    // The box's corners go to the corners of the unit cube.
    const Vector4 lowNear = times(m, Vector4(-2, -1, -1, 1));
    const Vector4 highFar = times(m, Vector4(6, 3, -11, 1));
    EXPECT_FLOAT_EQ(lowNear.x, -1);
    EXPECT_FLOAT_EQ(lowNear.y, -1);
    EXPECT_FLOAT_EQ(lowNear.z, -1);
    EXPECT_FLOAT_EQ(highFar.x, 1);
    EXPECT_FLOAT_EQ(highFar.y, 1);
    EXPECT_FLOAT_EQ(highFar.z, 1);
}

TEST(Matrix4, PerspectiveProjection) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float l, r, b, t, n, f;
        Matrix4 expected;
    };
    // In the finite case the z row is -(6+2)/(6-2) = -2 and -2*6*2/4 = -6. With an infinite far
    // plane those quotients would be NaN, so the expected row holds their limits, -1 and -2n = -1.
    const Case cases[] = {
        {"finite far", -1, 3, -2, 2, 2, 6, Matrix4(1, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, -2, -6, 0, 0, -1, 0)},
        {"infinite far", -1, 1, -1, 1, 0.5f, inf, Matrix4(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -1, -1, 0, 0, -1, 0)},
    };
    for (const Case& c : cases) {
        const Matrix4 m = Matrix4::perspectiveProjection(c.l, c.r, c.b, c.t, c.n, c.f);
        EXPECT_EQ(m, c.expected) << c.what;
        // A point on the near plane lands on the near side of the cube.
        const Vector4 p = times(m, Vector4(0, 0, -c.n, 1));
        // In the finite case z is -2*(-2) - 6 = -2 and w is 2, which gives -1.
        EXPECT_FLOAT_EQ(p.z / p.w, -1) << c.what;
    }
    // The finite far plane lands on the far side.
    const Vector4 far = times(Matrix4::perspectiveProjection(-1, 3, -2, 2, 2, 6), Vector4(0, 0, -6, 1));
    // Here z is -2*(-6) - 6 = 6 and w is 6.
    EXPECT_FLOAT_EQ(far.z / far.w, 1);
}

}  // namespace
