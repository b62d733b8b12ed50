#include "characters/clothing/ClothingTextureComposer.h"

#include "support/TempFolder.h"

#include "V3D/GImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

using namespace VNT;
using V3D::GImage;

namespace {

// Each template pixel holds its own coordinates: R, G the low bytes of x and
// y, B their high bits; alpha 255 marks a written pixel.
GImage codedTemplate(int width, int height) {
    GImage image(width, height, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.byte() + (std::size_t(y) * width + x) * 4;
            p[0] = std::uint8_t(x & 255);
            p[1] = std::uint8_t(y & 255);
            p[2] = std::uint8_t((x >> 8) | ((y >> 8) << 4));
            p[3] = 255;
        }
    return image;
}

struct Pixel {
    int x, y, a;
};

Pixel at(const GImage& image, int x, int y) {
    const std::uint8_t* p = image.byte() + (std::size_t(y) * image.width() + x) * 4;
    return Pixel{p[0] | ((p[2] & 15) << 8), p[1] | ((p[2] >> 4) << 8), p[3]};
}

}  // namespace

TEST(ClothingTextureComposer, FaceBlocksComeFromTheirTemplatePlaces) {
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/template";
    codedTemplate(585, 559).save(path, GImage::PNG);
    const std::string result = ClothingTextureComposer::compose(path, "image/png");
    EXPECT_EQ(result, path + "0xdecafbad");
    GImage composite(result);
    ASSERT_EQ(composite.width(), 408);
    ASSERT_EQ(composite.height(), 408);
    ASSERT_EQ(composite.channels(), 4);
    // Each plain copy from the template: a pixel well inside the block.
    struct Block {
        int dx, dy, sx, sy, w, h;
    };
    const Block blocks[] = {
        {138, 4, 165, 74, 64, 128},  {4, 140, 231, 74, 128, 128}, {206, 4, 361, 74, 64, 128},
        {276, 4, 427, 74, 128, 128}, {4, 70, 231, 8, 128, 64},    {4, 2, 231, 204, 128, 64},
        {138, 140, 19, 355, 64, 128}, {206, 140, 85, 355, 64, 128}, {274, 140, 151, 355, 64, 128},
        {342, 140, 217, 355, 64, 128}, {2, 274, 217, 289, 64, 64},  {2, 342, 217, 485, 64, 64},
        {138, 276, 308, 355, 64, 128}, {206, 276, 374, 355, 64, 128}, {274, 276, 440, 355, 64, 128},
        {342, 276, 506, 355, 64, 128}, {70, 274, 308, 289, 64, 64},  {70, 342, 308, 485, 64, 64},
    };
    for (const Block& b : blocks)
        for (int k = 0; k < 2; ++k) {
            const int i = 10 + k * (b.w - 21), j = 10 + k * (b.h - 21);
            const Pixel p = at(composite, b.dx + i, b.dy + j);
            EXPECT_EQ(p.x, b.sx + i) << b.dx << "," << b.dy;
            EXPECT_EQ(p.y, b.sy + j) << b.dx << "," << b.dy;
            EXPECT_EQ(p.a, 255);
        }
}

TEST(ClothingTextureComposer, BordersCarryTheNeighbourFacesTurned) {
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/template";
    codedTemplate(585, 559).save(path, GImage::PNG);
    GImage c(ClothingTextureComposer::compose(path, "image/png"));
    // Step 2: C(138..201, 4..7) turned +90 into C(0, 70): source (i, j)
    // lands at (j, 63 - i); C(138 + i, 4 + j) is template (165 + i, 74 + j).
    for (int i : {10, 40})
        for (int j : {0, 3}) {
            const Pixel p = at(c, 0 + j, 70 + 63 - i);
            EXPECT_EQ(p.x, 165 + i);
            EXPECT_EQ(p.y, 74 + j);
        }
    // Step 43: C(206.., 140..141) turned 180 into C(2, 272): (i, j) lands at
    // (63 - i, 1 - j); C(206 + i, 140 + j) is template (85 + i, 355 + j).
    for (int i : {10, 40}) {
        const Pixel p = at(c, 2 + 63 - i, 272 + 1);
        EXPECT_EQ(p.x, 85 + i);
        EXPECT_EQ(p.y, 355);
    }
    // Step 48: C(274.., 140..141) turned -90 into C(0, 274): (i, j) lands
    // at (1 - j, i); C(274 + i, 140 + j) is template (151 + i, 355 + j).
    for (int i : {10, 40}) {
        const Pixel p = at(c, 1, 274 + i);
        EXPECT_EQ(p.x, 151 + i);
        EXPECT_EQ(p.y, 355);
    }
}

TEST(ClothingTextureComposer, OtherSizesAndUnknownFormatsGiveTheBlank) {
    testing_support::TempFolder folder;
    const std::string wide = folder.path + "/wide";
    codedTemplate(586, 559).save(wide, GImage::PNG);
    const std::string unknown = folder.path + "/unknown";
    std::ofstream(unknown) << std::string(1000, 'x');
    struct Case {
        std::string path, mime;
    };
    for (const Case& c : {Case{wide, "image/png"}, Case{unknown, "text/plain"}}) {
        const std::string result = ClothingTextureComposer::compose(c.path, c.mime);
        EXPECT_EQ(result, c.path + "0xdecafbadblank");
        GImage blank(result);
        ASSERT_EQ(blank.width(), 8);
        ASSERT_EQ(blank.height(), 8);
        ASSERT_EQ(blank.channels(), 4);
        for (int k = 0; k < 8 * 8 * 4; ++k)
            EXPECT_EQ(blank.byte()[k], 0);
        EXPECT_FALSE(std::filesystem::exists(c.path + "0xdecafbad"));
    }
}

TEST(ClothingTextureComposer, TheCacheIsReusedUntilTheTemplateIsNewer) {
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/template";
    codedTemplate(585, 559).save(path, GImage::PNG);
    const std::string cache = ClothingTextureComposer::compose(path, "image/png");
    // A marked cache proves the second call decodes nothing.
    std::ofstream(cache, std::ios::app) << "marker";
    const auto size = std::filesystem::file_size(cache);
    EXPECT_EQ(ClothingTextureComposer::compose(path, "image/png"), cache);
    EXPECT_EQ(std::filesystem::file_size(cache), size);
    // A newer template rebuilds it.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(cache) + std::chrono::seconds(5));
    EXPECT_EQ(ClothingTextureComposer::compose(path, "image/png"), cache);
    EXPECT_NE(std::filesystem::file_size(cache), size);
    EXPECT_EQ(GImage(cache).width(), 408);
}

TEST(ClothingTextureComposer, CornerPatchesRampFromTheLeftColumnToTheBottomRow) {
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/template";
    codedTemplate(585, 559).save(path, GImage::PNG);
    GImage c(ClothingTextureComposer::compose(path, "image/png"));
    const auto rgba = [&c](int x, int y, int k) { return int(c.byte()[(std::size_t(y) * 408 + x) * 4 + k]); };
    const auto mix = [](int a, int b, float u) { return int(std::trunc(std::trunc(u * a) + (1.0f - u) * b)); };
    // Unturned 5 x 3 patches at (131, 0) and (131, 68): the left column and
    // the bottom row stay; the pixel right of the top-left corner is the mix
    // of that corner and the bottom-row pixel 3 along, two thirds on the
    // corner.
    for (int y : {0, 68})
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rgba(132, y, k), mix(rgba(131, y, k), rgba(134, y + 2, k), 1.0f - 1.0f / 3.0f)) << y << " " << k;
    // Unturned 3 x 3 patch at (65, 272): pixel (1, 0) mixes the corner with
    // the bottom-right pixel, carried along the bottom row beyond the block.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(rgba(66, 272, k), mix(rgba(65, 272, k), rgba(67, 274, k), 1.0f - 1.0f / 3.0f)) << k;
}
