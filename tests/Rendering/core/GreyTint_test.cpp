/*
 * Checks that grey images are coloured through a 256-step lookup: makeTintTable builds the entries
 * for one colour, and tintGreyPixels replaces a pixel by the entry its first byte selects. The
 * atlas test then checks that tintPaletteAtlas does the same once per palette colour, side by
 * side, with a rounding function supplied by the caller. Expected values come from makeTintTable
 * itself, so the tests pin the lookup and the layout, not the tint formula.
 */
#include "Rendering/core/GreyTint.h"

#include "core/BrickColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

TEST(GreyTint, EachPixelTakesTheEntryOfItsGreyLevel) {
    const VNT::Render::TintTable table = VNT::Render::makeTintTable(V3D::Color3uint8(200, 40, 128));
    // The second and third bytes of a pixel play no part; the byte after the
    // last pixel is left alone.
    std::array<std::uint8_t, 10> rgb = {0, 9, 9, 128, 1, 2, 255, 77, 3, 42};
    VNT::Render::tintGreyPixels(rgb.data(), 3, table);
    // The first bytes of the three pixels above, taking both ends of the table and its middle.
    const int greys[] = {0, 128, 255};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(rgb[std::size_t(i * 3 + k)], table[std::size_t(greys[i])][std::size_t(k)]) << i << "," << k;
    EXPECT_EQ(rgb[9], 42);
}

// The casts cut the fraction off, so 0.5 becomes 127 (from 127.5) and not 128. Components have to
// lie between 0 and 1 for the result to fit a byte.
V3D::Color3uint8 roundDown(const V3D::Color3& c) {
    return V3D::Color3uint8(std::uint8_t(c.r * 255.0f), std::uint8_t(c.g * 255.0f), std::uint8_t(c.b * 255.0f));
}

V3D::Color3uint8 black(const V3D::Color3&) { return V3D::Color3uint8(0, 0, 0); }

TEST(GreyTint, TheAtlasTintsOneColumnPerPaletteColourWithTheGivenRounding) {
    // Two pixels of grey 10 and 200 (an RGB image, grey in every channel).
    V3D::GImage grey(2, 1, 3);
    std::uint8_t* px = grey.byte();
    for (int k = 0; k < 3; ++k) {
        px[k] = 10;
        px[3 + k] = 200;
    }
    const V3D::GImage atlas = VNT::Render::tintPaletteAtlas(grey, roundDown);
    // 32 columns of the two-pixel source make 64 pixels; the height stays that of the source.
    ASSERT_EQ(atlas.width(), 64);
    ASSERT_EQ(atlas.height(), 1);
    ASSERT_EQ(atlas.channels(), 3);
    const std::vector<VNT::BrickColor>& palette = VNT::BrickColor::colorPalette();
    for (int column = 0; column < 32; ++column) {
        // Columns past the end of the palette have no colour and are expected to hold zeros.
        const bool inPalette = std::size_t(column) < palette.size();
        const VNT::Render::TintTable table = VNT::Render::makeTintTable(
            inPalette ? roundDown(palette[std::size_t(column)].color3()) : V3D::Color3uint8(0, 0, 0));
        for (int x = 0; x < 2; ++x)
            for (int k = 0; k < 3; ++k) {
                const std::uint8_t expected = inPalette ? table[x == 0 ? 10 : 200][std::size_t(k)] : 0;
                // Pixels lie row by row with three bytes each: column 5, x 1, channel 2 is byte (5
                // * 2 + 1) * 3 + 2 = 35.
                EXPECT_EQ(atlas.byte()[(column * 2 + x) * 3 + k], expected) << column << "," << x << "," << k;
            }
    }
    // The rounding is the caller's: black tints every column alike.
    const V3D::GImage dark = VNT::Render::tintPaletteAtlas(grey, black);
    const VNT::Render::TintTable blackTable = VNT::Render::makeTintTable(V3D::Color3uint8(0, 0, 0));
    // Pixels 1 and 63 are the grey-200 pixels of the first and the last column.
    EXPECT_EQ(dark.byte()[3], blackTable[200][0]);
    EXPECT_EQ(dark.byte()[3 * 63], blackTable[200][0]);
}

}  // namespace
