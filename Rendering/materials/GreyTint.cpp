/*
 * Works out the tint of one colour for all 256 grey levels beforehand, so that tinting an image
 * costs one table lookup per pixel instead of float arithmetic.
 */
#include "Rendering/materials/GreyTint.h"

#include <algorithm>
#include <cmath>

namespace VNT::Render {

std::uint8_t shadeTexel(int g, int c) {
    float v;
    if (g > 130) {
        // Grey 192 gives t = 0.5, so a channel of 200 becomes 100 + 127.5, rounded to 228.
        const float t = std::min(float(g - 128) / 128.0f, 1.0f);
        v = float(c) * (1.0f - t) + 255.0f * t;
    } else if (g < 126) {
        // Grey 0 halves the channel rather than blacking it out: 200 becomes 100, and at grey 64
        // it becomes 150.
        v = float(c) * (1.0f + float(g) / 128.0f) / 2.0f;
    } else {
        v = float(c);
    }
    const float r = std::round(v);
    if (r <= 0.0f)
        return 0;
    if (r >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(r);
}

TintTable makeTintTable(const V3D::Color3uint8& colour) {
    TintTable table{};
    for (int g = 0; g < 256; ++g) {
        table[g][0] = shadeTexel(g, colour.r);
        table[g][1] = shadeTexel(g, colour.g);
        table[g][2] = shadeTexel(g, colour.b);
    }
    return table;
}

void tintGreyPixels(std::uint8_t* rgb, int pixels, const TintTable& table) {
    for (int i = 0; i < pixels; ++i, rgb += 3) {
        const auto& entry = table[rgb[0]];
        rgb[0] = entry[0];
        rgb[1] = entry[1];
        rgb[2] = entry[2];
    }
}

}  // namespace VNT::Render
