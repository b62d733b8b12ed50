#include "V3D/Matrix4.h"

#include "V3D/CoordinateFrame.h"

#include <gtest/gtest.h>

#include <cmath>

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
            b[r][c] = std::nextafter(b[r][c], 100.0f);
            EXPECT_TRUE(a != b) << r << "," << c;
            EXPECT_FALSE(a == b) << r << "," << c;
        }
    }
    EXPECT_FALSE(a != a);
}

}  // namespace
