// Byte colour, as in image data and the brick-colour table.
#pragma once

#include <cstdint>

namespace V3D {

class Color3;

class Color3uint8 {
public:
    std::uint8_t r, g, b;

    Color3uint8() : r(0), g(0), b(0) {}
    Color3uint8(std::uint8_t r, std::uint8_t g, std::uint8_t b) : r(r), g(g), b(b) {}
    // Each channel times 256, rounded to nearest (halves to even), then
    // clamped to 0..255 (a NaN channel becomes 0). 1.0 gives 255, 0.5 gives 128.
    explicit Color3uint8(const Color3& c);

    bool operator==(const Color3uint8& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3uint8& o) const { return !(*this == o); }
};

}  // namespace V3D
