// Float colour, channels normally in 0..1. Arithmetic follows Vector3.
#pragma once

#include <cstdint>
#include <limits>

namespace V3D {

class Color3uint8;

class Color3 {
public:
    float r, g, b;

    Color3() : r(0.0f), g(0.0f), b(0.0f) {}
    Color3(float r, float g, float b) : r(r), g(g), b(b) {}
    // Each byte times 0.003921569 (1/255).
    explicit Color3(const Color3uint8& c);

    // Bits 16..23, 8..15 and 0..7 as r, g, b over 255; the top byte is ignored.
    static Color3 fromARGB(std::uint32_t argb);

    float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : b); }
    const float& operator[](int i) const { return i == 0 ? r : (i == 1 ? g : b); }

    bool operator==(const Color3& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3& o) const { return !(*this == o); }

    Color3 operator+(const Color3& o) const { return Color3(r + o.r, g + o.g, b + o.b); }
    Color3 operator-(const Color3& o) const { return Color3(r - o.r, g - o.g, b - o.b); }
    Color3 operator-() const { return Color3(-r, -g, -b); }
    Color3 operator*(float s) const { return Color3(r * s, g * s, b * s); }
    Color3 operator*(const Color3& o) const { return Color3(r * o.r, g * o.g, b * o.b); }

    // Division by exactly 0 gives +inf channels; otherwise each channel
    // times the reciprocal.
    Color3 operator/(float s) const {
        if (s == 0.0f) {
            const float inf = std::numeric_limits<float>::infinity();
            return Color3(inf, inf, inf);
        }
        const float inv = 1.0f / s;
        return Color3(r * inv, g * inv, b * inv);
    }

    Color3& operator+=(const Color3& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        return *this;
    }
    Color3& operator-=(const Color3& o) {
        r -= o.r;
        g -= o.g;
        b -= o.b;
        return *this;
    }
    Color3& operator*=(float s) {
        r *= s;
        g *= s;
        b *= s;
        return *this;
    }
    Color3& operator/=(float s) { return *this = *this / s; }

    // One of the eight colours of the colour wheel, (0, 0, 1), (1, 0, 0),
    // (0, 1, 0), (1, 0.5, 0), (1, 1, 0), (0, 0.7, 1), (0.7, 0, 1),
    // (0.5, 0.5, 0), chosen with the Windows runtime's rand().
    static Color3 randomFromWheel();

    static const Color3& red();
    static const Color3& green();
    static const Color3& blue();
    static const Color3& purple();
    static const Color3& yellow();
    static const Color3& orange();
    static const Color3& black();
    static const Color3& gray();
    static const Color3& white();
};

inline Color3 operator*(float s, const Color3& c) { return c * s; }

}  // namespace V3D
