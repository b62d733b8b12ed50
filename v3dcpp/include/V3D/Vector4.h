// Four float components: homogeneous points (w = 1) and directions (w = 0).
#pragma once

#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <limits>

namespace V3D {

// Arithmetic treats the four components alike, so w takes part: the sum of two points has w = 2,
// while their difference is a direction with w = 0.
class Vector4 {
public:
    float x, y, z, w;

    Vector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    Vector4(const Vector3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}
    Vector4(const Vector2& v, float z, float w) : x(v.x), y(v.y), z(z), w(w) {}

    // There is no range check: an index other than 0, 1 or 2, negative ones included, reaches w.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vector4& o) const { return !(*this == o); }

    Vector4 operator+(const Vector4& o) const { return Vector4(x + o.x, y + o.y, z + o.z, w + o.w); }
    Vector4 operator-(const Vector4& o) const { return Vector4(x - o.x, y - o.y, z - o.z, w - o.w); }
    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    Vector4 operator*(float s) const { return Vector4(x * s, y * s, z * s, w * s); }

    // Division by exactly 0 gives +inf in all four components.
    Vector4 operator/(float s) const {
        // The test also catches -0.0f, and a zero component becomes +inf here instead of the NaN
        // that 0 / 0 would give.
        if (s == 0.0f) {
            const float inf = std::numeric_limits<float>::infinity();
            return Vector4(inf, inf, inf, inf);
        }
        const float inv = 1.0f / s;
        return Vector4(x * inv, y * inv, z * inv, w * inv);
    }

    // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6).
    Vector3 xyz() const { return Vector3(x, y, z); }
};

}  // namespace V3D
