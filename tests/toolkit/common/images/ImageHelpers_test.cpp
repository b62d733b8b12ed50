/*
 * Checks the image helper functions: premultiplying, splitting, mirroring, recolouring, scaling
 * icons, and reading icon files and toolbar resources from bytes. Each test builds its own small
 * input, calls the helper and compares single pixels, sizes or ids, so the tests share no state.
 * Bitmaps and icons that the helpers return are new handles, and the tests delete them as well as
 * the source.
 */
#include "toolkit/common/images/ImageHelpers.h"

#include "toolkit/common/images/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using namespace VNT;
using namespace image_test;

namespace {

TEST(ImageHelpersTest, PreMultiplyAndItsAlphaTest) {
    // The test value goes in and comes out. With 0 the function looks for alpha itself and returns
    // 1 when it finds some; -1 makes it premultiply in any case. In the last row 200 * 128 / 255
    // gives 100, and 100 and 50 become 50 and 25.
    const struct {
        BYTE alpha;
        int testIn;
        int testOut;
        std::uint32_t pixel;
    } cases[] = {
        {255, 0, 0, bgra(200, 100, 50, 255)},  // opaque: unchanged, no alpha
        {0, 0, 0, bgra(200, 100, 50, 0)},      // all transparent: the source pixels back
        {0, -1, -1, bgra(0, 0, 0, 0)},         // forced, all 0: stays -1, premultiplied
        {1, -1, 1, bgra(0, 0, 0, 1)},          // forced, one alpha of 1
        {128, 0, 1, bgra(100, 50, 25, 128)},
    };
    for (const auto& c : cases) {
        HBITMAP source = solidBitmap(4, 2, 200, 100, 50, c.alpha);
        int test = c.testIn;
        HBITMAP copy = STKPreMultiplyBitmap(source, &test, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(test, c.testOut) << int(c.alpha);
        EXPECT_EQ(firstPixel(copy), c.pixel) << int(c.alpha);
        DeleteObject(copy);
        DeleteObject(source);
    }
    // An opaque pixel after a transparent one counts as alpha.
    BYTE* bits = nullptr;
    HBITMAP mixed = STKCreateDIBSection32(nullptr, 2, 1, &bits);
    // Bytes 3 and 7 are the alphas of the two pixels.
    bits[3] = 0;
    bits[7] = 255;
    int test = 0;
    HBITMAP copy = STKPreMultiplyBitmap(mixed, &test, nullptr);
    EXPECT_EQ(test, 1);
    DeleteObject(copy);
    DeleteObject(mixed);
}

TEST(ImageHelpersTest, SplitAndMirror) {
    BYTE* bits = nullptr;
    HBITMAP strip = STKCreateDIBSection32(nullptr, 48, 2, &bits);
    // Blue holds the column number, so the blue of any pixel tells which column of the strip it
    // came from.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 48; ++x)
            bits[(y * 48 + x) * 4] = BYTE(x);
    std::vector<HBITMAP> pieces;
    ASSERT_TRUE(STKSplitBitmap(strip, 3, pieces));
    ASSERT_EQ(pieces.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        BITMAP bm;
        GetObject(pieces[i], sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 16);
        // Piece i starts at column 16 * i, so piece 2 runs from 32 to 47.
        EXPECT_EQ(GetBValue(STKGetBitmapPixel(pieces[i], 0, 1)), 16 * i);
        EXPECT_EQ(GetBValue(STKGetBitmapPixel(pieces[i], 15, 0)), 16 * i + 15);
        DeleteObject(pieces[i]);
    }
    HBITMAP mirrored = STKMirrorBitmap(strip);
    EXPECT_EQ(GetBValue(STKGetBitmapPixel(mirrored, 0, 0)), 47);
    EXPECT_EQ(GetBValue(STKGetBitmapPixel(mirrored, 47, 1)), 0);
    DeleteObject(mirrored);
    // Zero pieces are refused, and so are 49, which is more than the 48 columns.
    EXPECT_FALSE(STKSplitBitmap(strip, 0, pieces));
    EXPECT_FALSE(STKSplitBitmap(strip, 49, pieces));
    DeleteObject(strip);
}

TEST(ImageHelpersTest, RecolourRampAndGray) {
    // With two colours, black goes to the dark one and white to the light one: 0 becomes 0x80 =
    // 128 and 255 becomes 0xFA = 250. With -1 for both, a factor of 128 lifts black to 128 and
    // leaves white alone. With -1 for all three, black stays black.
    const struct {
        COLORREF light, dark;
        int factor;
        BYTE in;
        BYTE out[3];
    } cases[] = {
        {COLORREF(-1), COLORREF(-1), 128, 0, {128, 128, 128}}, {COLORREF(-1), COLORREF(-1), 128, 255, {255, 255, 255}},
        {0xFAFAFA, 0x808080, -1, 0, {128, 128, 128}},          {0xFAFAFA, 0x808080, -1, 255, {250, 250, 250}},
        {COLORREF(-1), COLORREF(-1), -1, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The fourth byte is alpha, and recolouring must leave its 77 as it is.
        BYTE pixel[4] = {c.in, c.in, c.in, 77};
        STKRecolorPixels(pixel, 1, c.light, c.dark, c.factor);
        EXPECT_EQ(pixel[0], c.out[0]) << int(c.in) << " " << c.factor;
        EXPECT_EQ(pixel[1], c.out[1]);
        EXPECT_EQ(pixel[2], c.out[2]);
        EXPECT_EQ(pixel[3], 77);
    }
    HBITMAP bitmap = solidBitmap(3, 3, 0, 0, 0, 255);
    ASSERT_TRUE(STKRecolorBitmap32(bitmap, 0xFAFAFA, 0x808080, -1));
    EXPECT_EQ(firstPixel(bitmap), bgra(128, 128, 128, 255));
    DeleteObject(bitmap);
    // 255 * 0.3 is 76.5, and the fraction is dropped.
    EXPECT_EQ(STKLightenColor(RGB(0, 0, 0), 0.3), RGB(76, 76, 76));
}

TEST(ImageHelpersTest, IconSizesAndScaling) {
    HICON icon = solidIcon(16, 16, RGB(10, 20, 30));
    EXPECT_EQ(STKGetIconSize(icon).cx, 16);
    EXPECT_EQ(STKGetIconSize(nullptr).cx, 0);
    HICON larger = STKScaleIcon(icon, 16, 16, 32);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(STKGetIconSize(larger).cx, 32);
    EXPECT_EQ(STKGetIconSize(larger).cy, 32);
    // Scaling to the same size still returns a separate icon, so it is destroyed on its own below.
    HICON same = STKScaleIcon(icon, 16, 16, 16);
    EXPECT_EQ(STKGetIconSize(same).cx, 16);
    // A target size of 0 or a source size of 0 gives no icon.
    EXPECT_EQ(STKScaleIcon(icon, 16, 16, 0), nullptr);
    EXPECT_EQ(STKScaleIcon(icon, 0, 0, 32), nullptr);
    DestroyIcon(larger);
    DestroyIcon(same);
    DestroyIcon(icon);
}

// Builds an icon file with one image: a 6-byte header, a 16-byte directory entry, a 40-byte bitmap
// header and the pixels. The pixel data is always 4 bytes a pixel, whatever depth bits declares.
std::vector<BYTE> iconFile(int width, int bits) {
    std::vector<BYTE> f = {0, 0, 1, 0, 1, 0};
    const DWORD bytes = 40 + DWORD(width * width * 4);
    f.insert(f.end(), {BYTE(width), BYTE(width), 0, 0, 1, 0, BYTE(bits), 0});
    for (int i = 0; i < 4; ++i)
        f.push_back(BYTE(bytes >> (8 * i)));
    // The image starts right after the header and its one entry, at 6 + 16 = 22.
    for (int i = 0; i < 4; ++i)
        f.push_back(BYTE(22 >> (8 * i)));
    BYTE header[40] = {40};
    header[4] = BYTE(width);
    // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
    // height. No mask bytes follow here.
    header[8] = BYTE(width * 2);
    header[12] = 1;
    header[14] = BYTE(bits);
    f.insert(f.end(), header, header + 40);
    f.resize(f.size() + std::size_t(width * width * 4), 0x7F);
    return f;
}

TEST(ImageHelpersTest, IconFilesByWidth) {
    const std::vector<BYTE> file = iconFile(32, 32);
    // A wanted width has to match exactly, while 0 accepts the 32-pixel image.
    EXPECT_EQ(STKLoadAlphaIconData(file.data(), file.size(), 16), nullptr);
    for (int wanted : {0, 32}) {
        HBITMAP bitmap = STKLoadAlphaIconData(file.data(), file.size(), wanted);
        ASSERT_NE(bitmap, nullptr) << wanted;
        BITMAP bm;
        GetObject(bitmap, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 32);
        EXPECT_EQ(bm.bmHeight, 32);
        DeleteObject(bitmap);
    }
    const std::vector<BYTE> eight = iconFile(16, 8);
    // Width 0 would accept any size, so it is the depth of 8 bits that rules this one out.
    EXPECT_EQ(STKLoadAlphaIconData(eight.data(), eight.size(), 0), nullptr);
    // Truncated data, a bad count or an offset past the end give nothing.
    std::vector<BYTE> cut(file.begin(), file.end() - 1);
    EXPECT_EQ(STKLoadAlphaIconData(cut.data(), cut.size(), 0), nullptr);
    std::vector<BYTE> many = file;
    // A count of 65535 entries would need a directory of over a million bytes.
    many[4] = 0xFF;
    many[5] = 0xFF;
    EXPECT_EQ(STKLoadAlphaIconData(many.data(), many.size(), 0), nullptr);
}

TEST(ImageHelpersTest, ToolBarResourceIds) {
    // Little-endian words: version 1, buttons of 16 by 15, 3 items, then 100, a separator 0 and
    // 101. The separator does not appear among the ids.
    const BYTE data[] = {1, 0, 16, 0, 15, 0, 3, 0, 100, 0, 0, 0, 101, 0};
    std::vector<UINT> ids;
    SIZE size;
    ASSERT_TRUE(STKParseToolBarResource(data, sizeof data, ids, size));
    EXPECT_EQ(ids, (std::vector<UINT>{100, 101}));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 15);
    // The 8-byte header and 3 items need all 14 bytes, so one byte less is refused.
    EXPECT_FALSE(STKParseToolBarResource(data, sizeof data - 1, ids, size));
}

}  // namespace
