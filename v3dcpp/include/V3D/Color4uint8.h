// Byte colour with alpha, as in image data.
#pragma once

#include <cstdint>

namespace V3D {

class Color4uint8 {
public:
    std::uint8_t r, g, b, a;

    Color4uint8() : r(0), g(0), b(0), a(0) {}
    Color4uint8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) : r(r), g(g), b(b), a(a) {}

    bool operator==(const Color4uint8& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4uint8& o) const { return !(*this == o); }
};

}  // namespace V3D
