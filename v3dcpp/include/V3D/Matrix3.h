// 3x3 float matrix stored row by row, acting on column vectors. As a
// rotation, its columns are the object's axes in world coordinates.
#pragma once

#include "V3D/Vector3.h"

namespace V3D {

class Quat;

class Matrix3 {
public:
    // elt[r][c] is the c-th value of row r.
    float elt[3][3];

    // The identity. Inline: every coordinate frame a part or body owns
    // starts from it.
    Matrix3() : elt{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}} {}
    Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : elt{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}
    // The rotation of q after Quat::unitize.
    explicit Matrix3(const Quat& q);

    float* operator[](int r) { return elt[r]; }
    const float* operator[](int r) const { return elt[r]; }

    Vector3 getColumn(int i) const { return Vector3(elt[0][i], elt[1][i], elt[2][i]); }
    void setColumn(int i, const Vector3& v) {
        elt[0][i] = v.x;
        elt[1][i] = v.y;
        elt[2][i] = v.z;
    }

    Vector3 diagonal() const { return Vector3(elt[0][0], elt[1][1], elt[2][2]); }
    static Matrix3 fromDiagonal(const Vector3& v);

    // Exact comparison of the nine entries.
    bool operator==(const Matrix3& o) const;
    bool operator!=(const Matrix3& o) const { return !(*this == o); }

    Matrix3 operator+(const Matrix3& o) const;
    Matrix3 operator-() const;
    Matrix3 operator*(float s) const;
    Matrix3 operator*(const Matrix3& o) const;
    Matrix3& operator*=(const Matrix3& o) { return *this = *this * o; }

    Vector3 operator*(const Vector3& v) const {
        return Vector3(elt[0][0] * v.x + elt[0][1] * v.y + elt[0][2] * v.z,
                       elt[1][0] * v.x + elt[1][1] * v.y + elt[1][2] * v.z,
                       elt[2][0] * v.x + elt[2][1] * v.y + elt[2][2] * v.z);
    }

    Matrix3 transpose() const;

    // Gram-Schmidt on the columns, in place; a zero or dependent column
    // yields non-finite entries.
    void orthonormalize();
    bool isOrthonormal() const;

    // Right-handed rotation by angle (radians) about a unit axis, used as given.
    static Matrix3 fromAxisAngle(const Vector3& axis, float angle);
    // Rx(x) * Ry(y) * Rz(z).
    static Matrix3 fromEulerAngles(float x, float y, float z);
    // Rz(z) * Rx(x) * Ry(y).
    static Matrix3 fromEulerAnglesZXY(float z, float x, float y);
    // The angles of fromEulerAngles; false at the poles (|m[0][2]| >= 1),
    // where y is +-pi/2 and z is 0.
    bool toEulerAngles(float& x, float& y, float& z) const;

    static const Matrix3& zero();
    static const Matrix3& identity();
};

inline Matrix3 operator*(float s, const Matrix3& m) { return m * s; }

}  // namespace V3D
