// Three signed 16-bit integers: integer grid positions.
#pragma once

#include <cstdint>

namespace V3D {

class Vector3;

class Vector3int16 {
public:
    std::int16_t x, y, z;

    Vector3int16() : x(0), y(0), z(0) {}
    Vector3int16(std::int16_t x, std::int16_t y, std::int16_t z) : x(x), y(y), z(z) {}

    // Each component floor(v + 0.5); values beyond the 16-bit range saturate
    // and NaN becomes 0.
    explicit Vector3int16(const Vector3& v);

    bool operator==(const Vector3int16& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3int16& o) const { return !(*this == o); }
};

}  // namespace V3D
