/*
 * Checks Matrix3 against hand-worked values: entry order, arithmetic, axis-angle and Euler
 * construction, and orthonormality. Results made of small integers are compared exactly, because
 * float holds them without rounding, while matrices built from general angles mostly go through a
 * tolerance. The Euler tests use products of fromAxisAngle matrices as their reference, so a
 * change to fromAxisAngle or operator* shows up there as well. No matrix is shared between tests,
 * so they can run in any order.
 */
#include "V3D/Matrix3.h"

#include "V3D/Quat.h"
#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using V3D::Matrix3;
using V3D::Vector3;
using mathtest::expectNear;

// The pole test compares y with this constant exactly, so it has to stay the float nearest to
// pi/2.
const float halfPi = 1.5707964f;

TEST(Matrix3, ValuesAreRowByRow) {
    Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m[0][1], 2.0f);
    EXPECT_EQ(m[1][0], 4.0f);
    EXPECT_EQ(m.getColumn(0), Vector3(1, 4, 7));
    EXPECT_EQ(m.getColumn(2), Vector3(3, 6, 9));
    EXPECT_EQ(m.diagonal(), Vector3(1, 5, 9));
    // This changes m in place, so the transpose check below expects -1, -2, -3 as its middle row.
    m.setColumn(1, Vector3(-1, -2, -3));
    EXPECT_EQ(m, Matrix3(1, -1, 3, 4, -2, 6, 7, -3, 9));
    EXPECT_EQ(Matrix3::fromDiagonal(Vector3(2, 3, 4)), Matrix3(2, 0, 0, 0, 3, 0, 0, 0, 4));
    EXPECT_EQ(m.transpose(), Matrix3(1, 4, 7, -1, -2, -3, 3, 6, 9));
}

TEST(Matrix3, SharedConstantsAndDefault) {
    EXPECT_EQ(Matrix3::identity(), Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_EQ(Matrix3::zero(), Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Matrix3(), Matrix3::identity());
}

TEST(Matrix3, EqualityIsExactOnEveryEntry) {
    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Matrix3 b = a;
            // One step of nextafter is the smallest change a float can hold. Even the slightest
            // tolerance in operator== would make these checks fail.
            b[r][c] = std::nextafter(b[r][c], 100.0f);
            EXPECT_TRUE(a != b) << "entry " << r << "," << c;
            EXPECT_FALSE(a == b) << "entry " << r << "," << c;
        }
    }
    Matrix3 n = a;
    // NaN differs from itself, so a matrix holding one is unequal to itself. A shortcut that
    // compares addresses or raw bytes would break this.
    n[2][2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(n != n);
}

TEST(Matrix3, Arithmetic) {
    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // This b does not commute with a: entry (0,0) is 1*0 + 2*(-1) + 3*0 = -2 for a * b but 4 for b
    // * a, so swapped operands are noticed.
    const Matrix3 b(0, 1, 0, -1, 0, 0, 0, 0, 2);
    EXPECT_EQ(a + b, Matrix3(1, 3, 3, 3, 5, 6, 7, 8, 11));
    EXPECT_EQ(-a, Matrix3(-1, -2, -3, -4, -5, -6, -7, -8, -9));
    EXPECT_EQ(a * 2.0f, Matrix3(2, 4, 6, 8, 10, 12, 14, 16, 18));
    // A*B: row r of A against column c of B.
    const Matrix3 ab(-2, 1, 6, -5, 4, 12, -8, 7, 18);
    EXPECT_EQ(a * b, ab);
    Matrix3 inPlace = a;
    // The product needs old entries after new ones are known. Entry (0,0) becomes -2, yet entry
    // (0,1) still needs the original 1 from that place.
    inPlace *= b;
    EXPECT_EQ(inPlace, ab);
    // The vector is a column on the right: row 0 gives 1*1 + 2*0 + 3*(-1) = -2.
    EXPECT_EQ(a * Vector3(1, 0, -1), Vector3(-2, -2, -2));
    EXPECT_EQ(b * Vector3(1, 2, 3), Vector3(2, -1, 6));
}

TEST(Matrix3, FromAxisAngleIsRightHandedAndUsesTheAxisAsGiven) {
    struct Case {
        Vector3 axis;
        Vector3 in, out;
    };
    const Case cases[] = {
        {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)},
        {Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)},
        {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
    };
    for (const Case& c : cases)
        expectNear(Matrix3::fromAxisAngle(c.axis, halfPi) * c.in, c.out, 1e-6f,
                   "quarter turn about " + mathtest::str(c.axis));

    // Not renormalised: with angle pi, entry (2,2) is cos + (1 - cos) z^2.
    const Matrix3 m = Matrix3::fromAxisAngle(Vector3(0, 0, 2), 3.14159265f);
    // The axis has length 2, so z^2 is 4 and the entry is -1 + 2*4 = 7. A normalised axis would
    // give 1.
    EXPECT_NEAR(m[2][2], 7.0f, 1e-6f);
}

TEST(Matrix3, EulerAnglesComposeAxisRotationsInOrder) {
    const float x = 0.3f, y = -0.7f, z = 1.1f;
    const Matrix3 rx = Matrix3::fromAxisAngle(Vector3(1, 0, 0), x);
    const Matrix3 ry = Matrix3::fromAxisAngle(Vector3(0, 1, 0), y);
    const Matrix3 rz = Matrix3::fromAxisAngle(Vector3(0, 0, 1), z);
    // With column vectors the rightmost factor acts first, so rx * ry * rz turns about z, then y,
    // then x.
    expectNear(Matrix3::fromEulerAngles(x, y, z), rx * ry * rz, 1e-6f, "fromEulerAngles");
    expectNear(Matrix3::fromEulerAnglesZXY(z, x, y), rz * rx * ry, 1e-6f, "fromEulerAnglesZXY");

    // Zero angles have an exact sine of 0 and cosine of 1, so the y and z factors add no rounding
    // and the result can be compared exactly.
    const float c = std::cos(x), s = std::sin(x);
    EXPECT_EQ(Matrix3::fromEulerAngles(x, 0, 0), Matrix3(1, 0, 0, 0, c, -s, 0, s, c));
}

TEST(Matrix3, ToEulerAnglesInvertsFromEulerAngles) {
    struct Case {
        float x, y, z;
    };
    // Each y stays strictly between -pi/2 and pi/2, and each x and z between -pi and pi. Outside
    // these ranges another triple describes the same rotation, and the input would not come back.
    const Case cases[] = {{0.1f, 0.2f, 0.3f}, {-1.0f, 0.5f, 2.0f}, {3.0f, -1.2f, -3.0f}, {0, 0, 0}};
    for (const Case& c : cases) {
        float x, y, z;
        const bool ok = Matrix3::fromEulerAngles(c.x, c.y, c.z).toEulerAngles(x, y, z);
        EXPECT_TRUE(ok);
        EXPECT_NEAR(x, c.x, 1e-5f) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(y, c.y, 1e-5f) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(z, c.z, 1e-5f) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(Matrix3, ToEulerAnglesAtThePoles) {
    // m[0][2] = 1: x from atan2(m[1][0], m[1][1]), y = +pi/2, z = 0.
    float x = 9, y = 9, z = 9;
    // At a pole x and z turn about the same line, so the angles are not unique and the call
    // returns false. It still writes all three, which is why the variables start at 9.
    EXPECT_FALSE(Matrix3(0, 0, 1, 0.6f, 0.8f, 0, -0.8f, 0.6f, 0).toEulerAngles(x, y, z));
    EXPECT_EQ(x, std::atan2(0.6f, 0.8f));
    EXPECT_EQ(y, halfPi);
    EXPECT_EQ(z, 0.0f);

    // m[0][2] = -1: x negated, y = -pi/2.
    EXPECT_FALSE(Matrix3(0, 0, -1, 0.6f, 0.8f, 0, 0.8f, -0.6f, 0).toEulerAngles(x, y, z));
    EXPECT_EQ(x, -std::atan2(0.6f, 0.8f));
    EXPECT_EQ(y, -halfPi);
    EXPECT_EQ(z, 0.0f);

    // Slightly beyond 1 (numerical drift) is still a pole, not asin's NaN.
    EXPECT_FALSE(Matrix3(0, 0, 1.0000001f, 0, 1, 0, -1, 0, 0).toEulerAngles(x, y, z));
    EXPECT_EQ(y, halfPi);
}

TEST(Matrix3, IsOrthonormalUsesFuzzyTolerance) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const std::string where = "entry " + std::to_string(r) + "," + std::to_string(c);
            Matrix3 small = Matrix3::identity();
            // On the diagonal this makes a column's squared length about 1.00001, which passes.
            // The 0.001 below makes it about 1.002, which must not.
            small[r][c] += 0.000005f;
            EXPECT_TRUE(small.isOrthonormal()) << where << " + 0.000005";
            Matrix3 large = Matrix3::identity();
            large[r][c] += 0.001f;
            EXPECT_FALSE(large.isOrthonormal()) << where << " + 0.001";
        }
    }
    EXPECT_TRUE(Matrix3::fromEulerAngles(0.3f, 1.2f, -2.0f).isOrthonormal());
    // The columns are unit and perpendicular but the determinant is -1, so a true result does not
    // prove that the matrix is a rotation.
    EXPECT_TRUE(Matrix3::fromDiagonal(Vector3(1, 1, -1)).isOrthonormal()) << "reflections pass too";
    EXPECT_FALSE(Matrix3::zero().isOrthonormal());
    EXPECT_FALSE(Matrix3::fromDiagonal(Vector3(1, 2, 1)).isOrthonormal());
}

TEST(Matrix3, OrthonormalizeIsGramSchmidtOnColumns) {
    // Column 0 shrinks to (1, 0, 0). Column 1 loses its part along column 0 and becomes (0, 1, 0),
    // and column 2 loses its parts along both and becomes (0, 0, 1).
    Matrix3 m;
    m.setColumn(0, Vector3(2, 0, 0));
    m.setColumn(1, Vector3(1, 1, 0));
    m.setColumn(2, Vector3(1, 1, 1));
    m.orthonormalize();
    expectNear(m, Matrix3::identity(), 1e-7f, "triangular columns");

    // A drifted rotation comes back orthonormal with column 0 only rescaled.
    Matrix3 drifted = Matrix3::fromEulerAngles(0.5f, -0.2f, 1.0f) * 1.01f;
    // The extra drift goes into column 2. Column 0 therefore carries only the 1.01 scale, and its
    // direction must survive.
    drifted[1][2] += 0.02f;
    const Vector3 c0 = drifted.getColumn(0);
    drifted.orthonormalize();
    EXPECT_TRUE(drifted.isOrthonormal());
    expectNear(drifted.getColumn(0), c0 / c0.length(), 1e-6f, "column 0 direction");
}

// The squared length of (1, 0, 0, 1) is 2, so x and w become about 0.7071. Taken raw, the
// quaternion would give 1 - 2*1 = -1 in entry (1,1), where 0 is expected.
TEST(Matrix3, FromQuatUnitizesFirst) {
    EXPECT_EQ(Matrix3(V3D::Quat(0, 0, 0, 2)), Matrix3::identity());
    // (1, 0, 0, 1) is a quarter turn about x once normalised.
    expectNear(Matrix3(V3D::Quat(1, 0, 0, 1)), Matrix3(1, 0, 0, 0, 0, -1, 0, 1, 0), 1e-6f, "quarter turn");
}

}  // namespace
