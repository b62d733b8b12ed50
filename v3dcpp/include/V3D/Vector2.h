// Two float components: screen positions and 2D directions.
#pragma once

#include <cmath>
#include <limits>

namespace V3D {

class Vector2 {
public:
    float x, y;

    Vector2() : x(0.0f), y(0.0f) {}
    Vector2(float x, float y) : x(x), y(y) {}

    float& operator[](int i) { return i == 0 ? x : y; }
    const float& operator[](int i) const { return i == 0 ? x : y; }

    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator*(const Vector2& o) const { return Vector2(x * o.x, y * o.y); }

    // Division by exactly 0 gives inf() whatever the vector; any other divisor,
    // NaN included, multiplies by its reciprocal.
    Vector2 operator/(float s) const {
        if (s == 0.0f)
            return Vector2(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
        const float inv = 1.0f / s;
        return Vector2(x * inv, y * inv);
    }

    Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(float s) { return *this = *this / s; }

    float dot(const Vector2& o) const { return x * o.x + y * o.y; }
    float squaredLength() const { return x * x + y * y; }
    float length() const { return std::sqrt(x * x + y * y); }

    // Normalises in place and returns the old length when it exceeds the
    // tolerance; otherwise leaves the vector and returns 0.
    float unitize(float tolerance);

    static const Vector2& zero();
    static const Vector2& inf();
};

inline Vector2 operator*(float s, const Vector2& v) { return v * s; }

}  // namespace V3D
