/*
 * Checks the static helpers of Texture, which work on plain values and byte arrays, so no OpenGL
 * context is set up. They cover memory sizes, brightening in place, and the rules for file names
 * and image sizes. The tests share no state and can run in any order.
 */
#include "GLV3D/Texture.h"

#include "V3D/GImage.h"
#include "V3D/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using V3D::Texture;
using V3D::TextureFormat;

TEST(Texture, ByteSizes) {
    // A mipmapped size sums the levels down to 4 x 4: 64 + 16 = 80 texels make 240 bytes in RGB8
    // and 320 in RGBA8, and a 2 x 2 image counts as 0. A cube map counts six faces, the NPOT cube
    // map dimension only one.
    const struct {
        int w, h;
        const TextureFormat* format;
        int interpolate, dimension, bytes;
    } cases[] = {
        {8, 8, TextureFormat::RGB8(), Texture::Bilinear, Texture::Dimension2D, 192},
        {8, 8, TextureFormat::RGB8(), Texture::TrilinearMipMap, Texture::Dimension2D, 240},
        {8, 8, TextureFormat::RGBA8(), Texture::TrilinearMipMap, Texture::Dimension2D, 320},
        {2, 2, TextureFormat::RGB8(), Texture::TrilinearMipMap, Texture::Dimension2D, 0},
        {8, 8, TextureFormat::RGB8(), Texture::Bilinear, Texture::DimensionCubeMap, 6 * 192},
        {8, 8, TextureFormat::RGB8(), Texture::Bilinear, Texture::DimensionCubeMapNPOT, 192},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texture::byteSizeOf(c.w, c.h, 1, c.format, c.interpolate, c.dimension), c.bytes)
            << c.w << "x" << c.h << " mode " << c.interpolate << " dimension " << c.dimension;
}

TEST(Texture, BrightenLeavesAlpha) {
    // Two RGBA pixels: colours double and stop at 255, as 200 does, while the fourth byte stays.
    std::vector<std::uint8_t> rgba = {100, 200, 0, 100, 1, 127, 255, 200};
    Texture::brighten(rgba.data(), 2, 4, 2.0);
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{200, 255, 0, 100, 2, 254, 255, 200}));
    // Ties go to the even neighbour: 5 x 0.5 = 2.5 -> 2, 3 x 0.5 = 1.5 -> 2.
    std::vector<std::uint8_t> rgb = {5, 3, 7};
    Texture::brighten(rgb.data(), 1, 3, 0.5);
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{2, 2, 4}));
}

TEST(Texture, CubeMapFaceNamesSplitAtTheLastStar) {
    EXPECT_EQ(Texture::cubeMapFaceNames("sky*.png"),
              (std::vector<std::string>{"skyft.png", "skybk.png", "skyup.png", "skydn.png", "skyrt.png", "skylf.png"}));
    EXPECT_EQ(Texture::cubeMapFaceNames("a*b*.jpg")[0], "a*bft.jpg");
    try {
        Texture::cubeMapFaceNames("sky.png");
        FAIL() << "a name without a star was accepted";
    } catch (const V3D::GImage::Error& e) {
        EXPECT_EQ(e.filename, "sky.png");
        EXPECT_NE(e.reason.find("placeholder"), std::string::npos);
    }
}

TEST(Texture, ExtensionsAndPowersOfTwo) {
    EXPECT_EQ(Texture::extension("a/b.dds"), "dds");
    // A dot counts only after the last slash or backslash, so a dot in a directory name gives no
    // extension.
    EXPECT_EQ(Texture::extension("a.b\\c"), "");
    EXPECT_EQ(Texture::extension("a.d/c"), "");
    EXPECT_EQ(Texture::extension("x.DDS"), "DDS");
    EXPECT_EQ(Texture::ceilPow2(100), 128);
    EXPECT_EQ(Texture::ceilPow2(64), 64);
    EXPECT_EQ(Texture::ceilPow2(1), 1);
    EXPECT_EQ(Texture::ceilPow2(0), 1);
}

}  // namespace
