// Two signed 16-bit integers: pixel sizes and mouse positions.
#pragma once

#include <cstdint>

namespace V3D {

class Vector2;

class Vector2int16 {
public:
    std::int16_t x, y;

    Vector2int16() : x(0), y(0) {}
    Vector2int16(std::int16_t x, std::int16_t y) : x(x), y(y) {}

    // Each component floor(v + 0.5); values beyond the 16-bit range saturate
    // and NaN becomes 0.
    explicit Vector2int16(const Vector2& v);

    bool operator==(const Vector2int16& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2int16& o) const { return !(*this == o); }
};

}  // namespace V3D
