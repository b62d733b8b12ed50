// Three float components: positions, directions and sizes.
#pragma once

#include "V3D/Vector2.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace V3D {

class Vector3 {
public:
    float x, y, z;

    Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    // Exact comparison; a NaN component always differs.
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }

    Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator*(const Vector3& o) const { return Vector3(x * o.x, y * o.y, z * o.z); }

    // Division by exactly 0 gives inf() whatever the vector; any other divisor
    // multiplies by its reciprocal.
    Vector3 operator/(float s) const {
        if (s == 0.0f)
            return Vector3(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::infinity());
        const float inv = 1.0f / s;
        return Vector3(x * inv, y * inv, z * inv);
    }

    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) { return *this = *this / s; }

    float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 cross(const Vector3& o) const { return Vector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }

    float squaredLength() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }

    // The vector times 1 / length, with no zero check (zero gives NaN).
    Vector3 direction() const { return *this * (1.0f / length()); }

    // Normalises in place and returns the old length when it exceeds the
    // tolerance; otherwise leaves the vector and returns 0.
    float unitize(float tolerance) {
        const float len = length();
        if (len > tolerance) {
            *this *= 1.0f / len;
            return len;
        }
        return 0.0f;
    }

    // True when no component is infinite or NaN.
    bool isFinite() const;

    Vector2 xy() const { return Vector2(x, y); }
    Vector2 xz() const { return Vector2(x, z); }
    Vector2 yz() const { return Vector2(y, z); }
    Vector3 xxx() const { return Vector3(x, x, x); }

    Vector3 min(const Vector3& o) const { return Vector3(o.x < x ? o.x : x, o.y < y ? o.y : y, o.z < z ? o.z : z); }
    Vector3 max(const Vector3& o) const { return Vector3(o.x > x ? o.x : x, o.y > y ? o.y : y, o.z > z ? o.z : z); }

    // Per component: low when at or below low, else high when at or above
    // high, else unchanged (NaN stays NaN).
    Vector3 clamp(const Vector3& low, const Vector3& high) const;

    // Each component to the nearest integer, halves to the even neighbour.
    Vector3 round() const;

    // Two unit vectors perpendicular to this one; unless alreadyUnit, this
    // vector is first normalised in place.
    void tangentBasis(bool alreadyUnit, Vector3& t1, Vector3& t2);

    // Hash of the bit patterns: +0 and -0 hash differently.
    std::uint32_t hashCode() const;

    // A random unit vector drawn with the Windows runtime's rand().
    static Vector3 random();

    static const Vector3& zero();
    static const Vector3& unitX();
    static const Vector3& unitY();
    static const Vector3& inf();
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace V3D
