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
        {138, 4, 165, 74, 64, 128},    {4, 140, 231, 74, 128, 128},   {206, 4, 361, 74, 64, 128},
        {276, 4, 427, 74, 128, 128},   {4, 70, 231, 8, 128, 64},      {4, 2, 231, 204, 128, 64},
        {138, 140, 19, 355, 64, 128},  {206, 140, 85, 355, 64, 128},  {274, 140, 151, 355, 64, 128},
        {342, 140, 217, 355, 64, 128}, {2, 274, 217, 289, 64, 64},    {2, 342, 217, 485, 64, 64},
        {138, 276, 308, 355, 64, 128}, {206, 276, 374, 355, 64, 128}, {274, 276, 440, 355, 64, 128},
        {342, 276, 506, 355, 64, 128}, {70, 274, 308, 289, 64, 64},   {70, 342, 308, 485, 64, 64},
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

// Every copy of a border (from the composite or a strip into the
// composite), one by one: two pixels that the step writes and no later
// step or corner patch overwrites, the first and the last in the order of
// the step's source rectangle, with the template pixels they must hold.
TEST(ClothingTextureComposer, EveryBorderCopyTakesItsNeighbourTurnedAsTheTableSays) {
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/template";
    codedTemplate(585, 559).save(path, GImage::PNG);
    GImage c(ClothingTextureComposer::compose(path, "image/png"));
    struct Point {
        int x, y;
    };
    struct Copy {
        int step;
        Point first, firstFrom, last, lastFrom;
    };
    const Copy copies[] = {
        {2, {0, 132}, {166, 74}, {3, 71}, {227, 77}},         {3, {0, 64}, {166, 198}, {3, 3}, {227, 201}},
        {4, {404, 5}, {165, 75}, {407, 130}, {168, 200}},     {5, {0, 141}, {225, 75}, {3, 266}, {228, 200}},
        {7, {5, 134}, {232, 76}, {130, 135}, {357, 77}},      {8, {5, 0}, {232, 200}, {130, 1}, {357, 201}},
        {9, {202, 5}, {231, 75}, {203, 130}, {232, 200}},     {10, {204, 5}, {357, 75}, {205, 130}, {358, 200}},
        {12, {132, 132}, {362, 74}, {135, 71}, {423, 77}},    {13, {132, 64}, {362, 198}, {135, 3}, {423, 201}},
        {14, {132, 141}, {361, 75}, {135, 266}, {364, 200}},  {15, {272, 5}, {421, 75}, {275, 130}, {424, 200}},
        {20, {5, 68}, {428, 75}, {130, 69}, {553, 74}},       {21, {130, 67}, {428, 200}, {5, 66}, {553, 201}},
        {22, {270, 5}, {427, 75}, {271, 130}, {428, 200}},    {23, {136, 5}, {553, 75}, {137, 130}, {554, 200}},
        {28, {277, 0}, {232, 11}, {402, 3}, {357, 8}},        {29, {5, 136}, {232, 66}, {130, 139}, {357, 69}},
        {30, {139, 3}, {231, 9}, {200, 0}, {234, 70}},        {31, {268, 0}, {355, 9}, {207, 3}, {358, 70}},
        {33, {5, 268}, {232, 204}, {130, 271}, {357, 207}},   {34, {402, 135}, {232, 264}, {277, 132}, {357, 267}},
        {35, {200, 132}, {231, 205}, {139, 135}, {234, 266}}, {36, {207, 135}, {355, 205}, {268, 132}, {358, 266}},
        {38, {66, 336}, {20, 355}, {67, 275}, {81, 356}},     {39, {67, 343}, {20, 481}, {66, 404}, {81, 482}},
        {40, {406, 141}, {19, 356}, {407, 266}, {20, 481}},   {41, {204, 141}, {81, 356}, {205, 266}, {82, 481}},
        {43, {64, 273}, {86, 355}, {3, 272}, {147, 356}},     {44, {64, 407}, {86, 481}, {3, 406}, {147, 482}},
        {45, {202, 141}, {85, 356}, {203, 266}, {86, 481}},   {46, {272, 141}, {147, 356}, {273, 266}, {148, 481}},
        {48, {1, 275}, {152, 355}, {0, 336}, {213, 356}},     {49, {0, 404}, {152, 481}, {1, 343}, {213, 482}},
        {50, {270, 141}, {151, 356}, {271, 266}, {152, 481}}, {51, {340, 141}, {213, 356}, {341, 266}, {214, 481}},
        {53, {3, 338}, {218, 355}, {64, 339}, {279, 356}},    {54, {3, 340}, {218, 481}, {64, 341}, {279, 482}},
        {55, {338, 141}, {217, 356}, {339, 266}, {218, 481}}, {56, {136, 141}, {279, 356}, {137, 266}, {280, 481}},
        {58, {268, 139}, {218, 289}, {207, 136}, {279, 292}}, {59, {343, 136}, {218, 349}, {404, 139}, {279, 352}},
        {60, {275, 139}, {217, 290}, {336, 136}, {220, 351}}, {61, {200, 136}, {277, 290}, {139, 139}, {280, 351}},
        {63, {343, 268}, {218, 485}, {404, 271}, {279, 488}}, {64, {268, 271}, {218, 545}, {207, 268}, {279, 548}},
        {65, {336, 268}, {217, 486}, {275, 271}, {220, 547}}, {66, {200, 268}, {277, 486}, {139, 271}, {280, 547}},
        {68, {71, 338}, {309, 355}, {132, 339}, {370, 356}},  {69, {71, 340}, {309, 481}, {132, 341}, {370, 482}},
        {70, {406, 277}, {308, 356}, {407, 402}, {309, 481}}, {71, {204, 277}, {370, 356}, {205, 402}, {371, 481}},
        {73, {134, 336}, {375, 355}, {135, 275}, {436, 356}}, {74, {135, 343}, {375, 481}, {134, 404}, {436, 482}},
        {75, {202, 277}, {374, 356}, {203, 402}, {375, 481}}, {76, {272, 277}, {436, 356}, {273, 402}, {437, 481}},
        {78, {132, 273}, {441, 355}, {71, 272}, {502, 356}},  {79, {132, 407}, {441, 481}, {71, 406}, {502, 482}},
        {80, {270, 277}, {440, 356}, {271, 402}, {441, 481}}, {81, {340, 277}, {502, 356}, {341, 402}, {503, 481}},
        {83, {69, 275}, {507, 355}, {68, 336}, {568, 356}},   {84, {69, 343}, {507, 481}, {68, 404}, {568, 482}},
        {85, {338, 277}, {506, 356}, {339, 402}, {507, 481}}, {86, {136, 277}, {568, 356}, {137, 402}, {569, 481}},
        {88, {336, 275}, {309, 289}, {275, 272}, {370, 292}}, {89, {139, 272}, {309, 349}, {200, 275}, {370, 352}},
        {90, {404, 272}, {308, 290}, {343, 275}, {311, 351}}, {91, {268, 272}, {368, 290}, {207, 275}, {371, 351}},
        {93, {139, 404}, {309, 485}, {200, 407}, {370, 488}}, {94, {336, 407}, {309, 545}, {275, 404}, {370, 548}},
        {95, {404, 404}, {308, 486}, {343, 407}, {311, 547}}, {96, {207, 407}, {368, 486}, {268, 404}, {371, 547}},
    };
    for (const Copy& copy : copies)
        for (const auto& [to, from] :
             {std::pair<Point, Point>{copy.first, copy.firstFrom}, std::pair<Point, Point>{copy.last, copy.lastFrom}}) {
            const Pixel p = at(c, to.x, to.y);
            EXPECT_EQ(p.x, from.x) << "step " << copy.step << " at " << to.x << "," << to.y;
            EXPECT_EQ(p.y, from.y) << "step " << copy.step << " at " << to.x << "," << to.y;
        }
}

// The copies and the corner patches together write every pixel of the
// composite: none keeps the transparent start value.
TEST(ClothingTextureComposer, NoPixelIsLeftUnwritten) {
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/template";
    codedTemplate(585, 559).save(path, GImage::PNG);
    GImage c(ClothingTextureComposer::compose(path, "image/png"));
    int unwritten = 0;
    for (int y = 0; y < 408; ++y)
        for (int x = 0; x < 408; ++x)
            if (c.byte()[(std::size_t(y) * 408 + x) * 4 + 3] == 0)
                ++unwritten;
    EXPECT_EQ(unwritten, 0);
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
