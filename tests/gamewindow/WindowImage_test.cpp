/*
 * Checks the conversion of RGB pixels to a bitmap in memory: a 40-byte header, then BGR rows,
 * bottom row first. One picture is fed in both row orders and must give the same bytes; unusable
 * input must give an empty result.
 */
#include "gamewindow/WindowImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace VNT {
namespace {

// Reads a little-endian value byte by byte, whatever the alignment or the host's byte order; at +
// 3 must lie inside b.
std::int32_t int32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                        std::uint32_t(b[at + 3]) << 24);
}

TEST(WindowImage, RowsBecomeABottomUpBgrBitmapWithPaddedRows) {
    // Two rows of three pixels: the top row red, green, blue; the bottom
    // row white, black, grey. A row of 9 bytes is padded to 12.
    const std::vector<std::uint8_t> top = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const std::vector<std::uint8_t> bottom = {255, 255, 255, 0, 0, 0, 128, 128, 128};
    for (const bool bottomUp : {false, true}) {
        std::vector<std::uint8_t> rgb = bottomUp ? bottom : top;
        const std::vector<std::uint8_t>& second = bottomUp ? top : bottom;
        rgb.insert(rgb.end(), second.begin(), second.end());
        const std::vector<std::uint8_t> dib = rgbToDib(3, 2, rgb, bottomUp);
        // Two padded rows of 12 after the header make 64 bytes; the assertion stops the test
        // before the reads below could run past a shorter result.
        ASSERT_EQ(dib.size(), 40u + 2 * 12) << bottomUp;
        EXPECT_EQ(int32(dib, 0), 40);
        EXPECT_EQ(int32(dib, 4), 3);
        EXPECT_EQ(int32(dib, 8), 2) << "positive: bottom row first";
        EXPECT_EQ(dib[12], 1);
        EXPECT_EQ(dib[14], 24);
        EXPECT_EQ(int32(dib, 16), 0) << "uncompressed";
        const std::vector<std::uint8_t> rows(dib.begin() + 40, dib.end());
        EXPECT_EQ(rows, (std::vector<std::uint8_t>{255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0,  //
                                                   0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0}))
            << (bottomUp ? "bottom up" : "top down");
    }
}

TEST(WindowImage, SizesAndShortPixelsGiveNoBitmap) {
    // 48 bytes are exactly enough for 4 x 4 pixels, so the third case fails by a single byte.
    const std::vector<std::uint8_t> four(4 * 4 * 3, 7);
    const struct {
        int width, height;
        std::size_t bytes;
    } cases[] = {{0, 4, four.size()}, {4, -1, four.size()}, {4, 4, four.size() - 1}, {16385, 1, four.size()}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> rgb(four.begin(), four.begin() + std::ptrdiff_t(c.bytes));
        EXPECT_TRUE(rgbToDib(c.width, c.height, rgb, true).empty()) << c.width << "x" << c.height << " " << c.bytes;
    }
    EXPECT_FALSE(putDibOnClipboard(nullptr, {})) << "nothing to put";
}

}  // namespace
}  // namespace VNT
