// Float colour with alpha.
#pragma once

#include "V3D/Color3.h"

#include <limits>

namespace V3D {

class Color4uint8;

class Color4 {
public:
    float r, g, b, a;

    Color4() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    Color4(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    // The four bytes over 255.
    explicit Color4(const Color4uint8& c);

    Color3 rgb() const { return Color3(r, g, b); }

    bool operator==(const Color4& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4& o) const { return !(*this == o); }

    Color4 operator+(const Color4& o) const { return Color4(r + o.r, g + o.g, b + o.b, a + o.a); }
    Color4 operator-(const Color4& o) const { return Color4(r - o.r, g - o.g, b - o.b, a - o.a); }
    Color4 operator*(float s) const { return Color4(r * s, g * s, b * s, a * s); }

    // Division by exactly 0 gives +inf in all four channels; otherwise each
    // channel times the reciprocal.
    Color4 operator/(float s) const {
        if (s == 0.0f) {
            const float inf = std::numeric_limits<float>::infinity();
            return Color4(inf, inf, inf, inf);
        }
        const float inv = 1.0f / s;
        return Color4(r * inv, g * inv, b * inv, a * inv);
    }

    // (0, 0, 0, 0).
    static const Color4& clear();
};

}  // namespace V3D
