/*
 * Checks the conversions between bitmap and PNG bytes on a tiny picture built in memory. smallDib
 * makes the good picture and, through its arguments, most of the bad ones. The round trip sends
 * 24-bit rows out and gets 32-bit rows back, so the pixels are compared with expected bytes, not
 * with the input.
 */
#include "platform/window/x11/DibPng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// A 3 x 2 bottom-up 24-bit DIB: rows padded to 12 bytes, the bottom row
// first.
std::vector<unsigned char> smallDib(std::int32_t height = 2, std::uint16_t bits = 24, std::int32_t compression = 0) {
    std::vector<unsigned char> d(40 + 24, 0);
    const std::int32_t header[] = {40, 3, height};
    std::memcpy(d.data(), header, 12);
    d[12] = 1;
    std::memcpy(d.data() + 14, &bits, 2);
    std::memcpy(d.data() + 16, &compression, 4);
    // Bottom row: blue, green, red pixels (BGR order); top row: white.
    const unsigned char bottom[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // Nine colour bytes, then three of padding, so the top row starts at 40 + 12 = 52.
    std::memcpy(d.data() + 40, bottom, 9);
    std::memset(d.data() + 52, 255, 9);
    return d;
}

TEST(DibPng, BitmapRoundTripsThroughPng) {
    std::vector<unsigned char> png, back;
    ASSERT_TRUE(win::dibToPng(smallDib(), &png));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    ASSERT_TRUE(win::pngToDib(png.data(), png.size(), &back));
    ASSERT_EQ(back.size(), 40u + 3 * 2 * 4);
    std::int32_t width, height;
    std::memcpy(&width, back.data() + 4, 4);
    std::memcpy(&height, back.data() + 8, 4);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);  // bottom-up
    EXPECT_EQ(back[14], 32);
    const unsigned char bottom[12] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};
    EXPECT_EQ(std::memcmp(back.data() + 40, bottom, 12), 0);
    // Every fourth byte is the unused one and stays 0.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(back[52 + i], i % 4 == 3 ? 0 : 255);
}

TEST(DibPng, MalformedInputIsRefused) {
    std::vector<unsigned char> out;
    std::vector<unsigned char> shortData = smallDib();
    // Keeps the header whole but only 10 of the 24 pixel bytes.
    shortData.resize(50);
    const std::vector<unsigned char> bad[] = {
        {}, shortData, smallDib(2, 8), smallDib(2, 24, 1), smallDib(0), smallDib(1 << 20),
    };
    for (const auto& dib : bad)
        EXPECT_FALSE(win::dibToPng(dib, &out));
    // Starts like a PNG, but the signature breaks off after four bytes.
    const unsigned char notPng[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    EXPECT_FALSE(win::pngToDib(notPng, sizeof notPng, &out));
    EXPECT_FALSE(win::pngToDib(nullptr, 0, &out));
}

}  // namespace
