#include "V3D/Color3uint8.h"

#include "V3D/Color3.h"

#include <cmath>

namespace V3D {

namespace {

std::uint8_t channelToByte(float v) {
    const float scaled = std::nearbyint(v * 256.0f);
    if (scaled > 255.0f)
        return 255;
    // Negative and NaN channels have no byte value of their own: 0.
    if (!(scaled > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(scaled);
}

}  // namespace

Color3uint8::Color3uint8(const Color3& c) : r(channelToByte(c.r)), g(channelToByte(c.g)), b(channelToByte(c.b)) {}

}  // namespace V3D
