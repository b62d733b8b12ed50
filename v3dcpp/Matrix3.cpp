/*
 * Implements 3x3 matrix arithmetic, repair of drifted rotations, and conversion to and from
 * axis-angle and Euler angles. Elements are addressed row first and vectors are columns, so in a
 * product the right factor acts first. The Euler builders multiply the three single-axis rotations
 * below, and toEulerAngles reads the angles back out of the product made by fromEulerAngles.
 */
#include "V3D/Matrix3.h"

#include "V3D/Quat.h"
#include "V3D/Scalar.h"

#include <cmath>

namespace V3D {

namespace {

Matrix3 rotationX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3(1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

// A positive turn about Y goes from Z to X, which is why the minus sign sits below the diagonal
// here and above it in the other two.
Matrix3 rotationY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

Matrix3 rotationZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

Matrix3::Matrix3(const Quat& q) { q.toRotationMatrix(*this); }

Matrix3 Matrix3::fromDiagonal(const Vector3& v) { return Matrix3(v.x, 0.0f, 0.0f, 0.0f, v.y, 0.0f, 0.0f, 0.0f, v.z); }

bool Matrix3::operator==(const Matrix3& o) const {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (elt[r][c] != o.elt[r][c])
                return false;
    return true;
}

Matrix3 Matrix3::operator+(const Matrix3& o) const {
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.elt[r][c] = elt[r][c] + o.elt[r][c];
    return m;
}

Matrix3 Matrix3::operator-() const {
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.elt[r][c] = -elt[r][c];
    return m;
}

Matrix3 Matrix3::operator*(float s) const {
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.elt[r][c] = elt[r][c] * s;
    return m;
}

Matrix3 Matrix3::operator*(const Matrix3& o) const {
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.elt[r][c] = elt[r][0] * o.elt[0][c] + elt[r][1] * o.elt[1][c] + elt[r][2] * o.elt[2][c];
    return m;
}

Matrix3 Matrix3::transpose() const {
    return Matrix3(elt[0][0], elt[1][0], elt[2][0], elt[0][1], elt[1][1], elt[2][1], elt[0][2], elt[1][2], elt[2][2]);
}

// Gram-Schmidt in column order: column 0 keeps its direction, column 1 loses its part along column
// 0, and column 2 its parts along both. Each column must be normalized before the next one is
// projected on it. The columns must be linearly independent, or a length becomes zero. A mirrored
// matrix stays mirrored.
void Matrix3::orthonormalize() {
    Vector3 c0 = getColumn(0);
    Vector3 c1 = getColumn(1);
    Vector3 c2 = getColumn(2);

    c0 = c0 / c0.length();

    c1 = c1 - c0 * c0.dot(c1);
    c1 = c1 / c1.length();

    c2 = c2 - c0 * c0.dot(c2) - c1 * c1.dot(c2);
    c2 = c2 / c2.length();

    setColumn(0, c0);
    setColumn(1, c1);
    setColumn(2, c2);
}

// Tests for perpendicular unit columns within fuzzyEq's tolerance. Handedness is not tested, so a
// reflection passes.
bool Matrix3::isOrthonormal() const {
    const Vector3 X = getColumn(0);
    const Vector3 Y = getColumn(1);
    const Vector3 Z = getColumn(2);
    const float xy = X.dot(Y);
    return (xy == 0.0f || fuzzyEq(xy, 0.0)) && fuzzyEq(Y.dot(Z), 0.0) && fuzzyEq(Z.dot(X), 0.0) &&
           fuzzyEq(X.squaredLength(), 1.0) && fuzzyEq(Y.squaredLength(), 1.0) && fuzzyEq(Z.squaredLength(), 1.0);
}

// Rodrigues' formula, with the angle in radians. The axis must have unit length; otherwise the
// result is not a rotation.
Matrix3 Matrix3::fromAxisAngle(const Vector3& axis, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float C = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    return Matrix3(c + C * x * x, C * x * y - s * z, C * x * z + s * y, C * x * y + s * z, c + C * y * y,
                   C * y * z - s * x, C * x * z - s * y, C * y * z + s * x, c + C * z * z);
}

// Applied to a vector, the turn about Z comes first, then Y, then X.
Matrix3 Matrix3::fromEulerAngles(float x, float y, float z) { return rotationX(x) * rotationY(y) * rotationZ(z); }

Matrix3 Matrix3::fromEulerAnglesZXY(float z, float x, float y) { return rotationZ(z) * rotationX(x) * rotationY(y); }

bool Matrix3::toEulerAngles(float& x, float& y, float& z) const {
    const float halfPi = 1.5707964f;
    // Element [0][2] is the sine of y. At +-1 the X and Z turns share one axis and only their sum
    // or difference is defined, so z is set to 0, x takes the combined angle, and false reports
    // that the split is not unique. The inequalities also keep values rounded past 1 away from
    // asin.
    if (elt[0][2] >= 1.0f) {
        x = std::atan2(elt[1][0], elt[1][1]);
        y = halfPi;
        z = 0.0f;
        return false;
    }
    if (elt[0][2] <= -1.0f) {
        x = -std::atan2(elt[1][0], elt[1][1]);
        y = -halfPi;
        z = 0.0f;
        return false;
    }
    x = std::atan2(-elt[1][2], elt[2][2]);
    y = std::asin(elt[0][2]);
    z = std::atan2(-elt[0][1], elt[0][0]);
    return true;
}

const Matrix3& Matrix3::zero() {
    static const Matrix3 m(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return m;
}

const Matrix3& Matrix3::identity() {
    static const Matrix3 m;
    return m;
}

}  // namespace V3D
