#include "Rendering/materials/GreyTint.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

TEST(GreyTint, EachPixelTakesTheEntryOfItsGreyLevel)
{
    const VNT::Render::TintTable table = VNT::Render::makeTintTable(V3D::Color3uint8(200, 40, 128));
    // The second and third bytes of a pixel play no part; the byte after the
    // last pixel is left alone.
    std::array<std::uint8_t, 10> rgb = {0, 9, 9, 128, 1, 2, 255, 77, 3, 42};
    VNT::Render::tintGreyPixels(rgb.data(), 3, table);
    const int greys[] = {0, 128, 255};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(rgb[std::size_t(i * 3 + k)], table[std::size_t(greys[i])][std::size_t(k)]) << i << "," << k;
    EXPECT_EQ(rgb[9], 42);
}

}  // namespace
