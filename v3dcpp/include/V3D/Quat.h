// Quaternion (x, y, z, w), scalar part last: rotations for interpolation
// and compact transfer.
#pragma once

#include "V3D/Matrix3.h"

#include <cmath>

namespace V3D {

class Quat {
public:
    float x, y, z, w;

    // The identity rotation (0, 0, 0, 1).
    Quat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    // Trace method; away from a positive trace the result is the negated
    // form (largest component negative), which is the same rotation.
    explicit Quat(const Matrix3& m);

    // Largest-diagonal method, always of unit length; (0, 0, 0, 1) when the
    // raw components are (nearly) all zero.
    static Quat fromRotationMatrix(const Matrix3& m);

    // Component i: 0 x, 1 y, 2 z, 3 w.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    bool operator==(const Quat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Quat& o) const { return !(*this == o); }

    Quat operator+(const Quat& o) const { return Quat(x + o.x, y + o.y, z + o.z, w + o.w); }
    Quat operator-() const { return Quat(-x, -y, -z, -w); }
    Quat operator*(float s) const { return Quat(x * s, y * s, z * s, w * s); }

    // Four-component dot product.
    float dot(const Quat& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

    // Scales to unit length unless the squared length is already 1 within
    // fuzzyEq; returns this quaternion.
    Quat& unitize();

    // The rotation matrix, without normalising first.
    Matrix3 toRotationMatrix() const;
    // The rotation matrix of the unitized quaternion, written into m.
    void toRotationMatrix(Matrix3& m) const;

    // normalise(this * (1 - a) + q1 * a); a zero sum gives NaN components.
    Quat nlerp(const Quat& q1, float a) const;
    // Spherical interpolation along the shorter arc; falls back to nlerp
    // when the angle between the ends is below threshold.
    Quat slerp(const Quat& q1, float a, float threshold) const;
};

inline Quat operator*(float s, const Quat& q) { return q * s; }

}  // namespace V3D
