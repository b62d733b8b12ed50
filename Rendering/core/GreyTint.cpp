/*
 * Works out the shading once per grey level and then tints by table lookup. makeTintTable fills
 * its 256 entries through shadeTexel; tintGreyPixels rewrites a buffer in place, while
 * tintPaletteAtlas builds a new image with one table per palette colour.
 */
#include "Rendering/core/GreyTint.h"

#include "core/BrickColor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VNT::Render {

std::uint8_t shadeTexel(int g, int c) {
    float v;
    if (g > 130) {
        // Level 192 gives t = 0.5, so a channel of 100 becomes 177.5 and rounds to 178.
        const float t = std::min(float(g - 128) / 128.0f, 1.0f);
        v = float(c) * (1.0f - t) + 255.0f * t;
    } else if (g < 126) {
        // Level 0 halves the channel, the darkest it gets: 100 becomes 50.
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
        // Looked up before the writes below, because the first byte is both the index and an
        // output.
        const auto& entry = table[rgb[0]];
        rgb[0] = entry[0];
        rgb[1] = entry[1];
        rgb[2] = entry[2];
    }
}

V3D::GImage tintPaletteAtlas(const V3D::GImage& grey, ColourBytes bytesOf) {
    const std::vector<BrickColor>& palette = BrickColor::colorPalette();
    const int n = std::min<int>(int(palette.size()), 32);
    const int w = grey.width(), h = grey.height();
    // A new image is all zero.
    V3D::GImage atlas(32 * w, h, 3);
    for (int i = 0; i < n; ++i) {
        const TintTable table = makeTintTable(bytesOf(palette[std::size_t(i)].color3()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto& entry = table[grey.byte()[(y * w + x) * 3]];
                // An atlas row is 32 images long: with w = 4, pixel (1, 2) of colour 3 is pixel
                // 256 + 12 + 1 = 269, at byte 807.
                std::uint8_t* out = atlas.byte() + (y * 32 * w + i * w + x) * 3;
                std::copy(entry.begin(), entry.end(), out);
            }
    }
    return atlas;
}

}  // namespace VNT::Render
