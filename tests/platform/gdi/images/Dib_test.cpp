/*
 * Checks how device-independent bitmaps are laid out in memory and converted to and from a Canvas
 * bitmap. The tests cover row order, row padding, channel order, palette lookup and the limits on
 * sizes and line counts. The sign of biHeight runs through all of this: positive means the bottom
 * row comes first in memory, negative the top row. Conversions are checked by writing through one
 * call and reading through another, or by comparing buffer bytes with values worked out by hand.
 */
#include "platform/gdi/images/Dib.h"

#include "platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using gditest::Canvas;
using gditest::px;

TEST(Dib, BottomUpSectionKeepsTheTopRowLastInMemory) {
    Canvas up(3, 4, true), down(3, 4, false);
    SetPixel(up.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(down.dc, 0, 0, RGB(255, 0, 0));
    // In the bottom-up bitmap the image's top row is memory row 3, which starts at index 3 * 3 =
    // 9. The mask drops the top byte, which is not part of the colour.
    EXPECT_EQ(up.pixels[3 * 3] & 0x00FFFFFF, px(255, 0, 0)) << "last memory row";
    EXPECT_EQ(up.pixels[0], 0u);
    EXPECT_EQ(down.pixels[0] & 0x00FFFFFF, px(255, 0, 0)) << "first memory row";
    DIBSECTION ds;
    ASSERT_EQ(GetObject(up.bitmap, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biHeight, 4);
    EXPECT_EQ(ds.dsBm.bmBits, static_cast<void*>(up.pixels));
    GetObject(down.bitmap, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBmih.biHeight, -4);
}

TEST(Dib, GetAndSetDIBitsRoundTripInEachFormat) {
    for (WORD bits : {WORD(32), WORD(24), WORD(1)}) {
        for (bool bottomUp : {true, false}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, bottom-up " << bottomUp);
            Canvas a(5, 3), b(5, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    // One bit per pixel can only bring back two colours, so that format gets a
                    // black and white checker. The others get a different value in each pixel, so
                    // swapped rows, columns or channels would show.
                    const std::uint32_t v =
                        bits == 1 ? (((x + y) & 1) ? 0x00FFFFFFu : 0u) : px(x * 40, y * 80, x * y + 7);
                    // Only the 32-bit format has room for a top byte, so only there is one set and
                    // expected back.
                    a.set(x, y, bits == 32 ? v | 0x7F000000u : v);
                }
            BITMAPINFO info;
            info.bmiHeader.biWidth = 5;
            info.bmiHeader.biHeight = bottomUp ? 3 : -3;
            info.bmiHeader.biBitCount = bits;
            // Rows are padded to whole 32-bit units. Five pixels take 20 bytes at 32 bits, 16 at
            // 24 bits and 4 at 1 bit.
            const std::size_t rowBytes = ((5 * bits + 31) / 32) * 4;
            std::vector<std::uint8_t> buffer(rowBytes * 3, 0xEE);
            ASSERT_EQ(GetDIBits(a.dc, a.bitmap, 0, 3, buffer.data(), &info, DIB_RGB_COLORS), 3);
            ASSERT_EQ(SetDIBits(b.dc, b.bitmap, 0, 3, buffer.data(), &info, DIB_RGB_COLORS), 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(b.at(x, y), a.at(x, y)) << x << "," << y;
            if (bits == 24) {
                // Row 0 of a bottom-up buffer is the image's last row.
                const int row = bottomUp ? 2 : 0;
                // Bytes run blue, green, red. At x 0 blue is 7 in every row, while green is 160
                // for image row 2 and 0 for row 0, which tells the two row orders apart.
                EXPECT_EQ(buffer[0], 7);
                EXPECT_EQ(buffer[1], std::uint8_t(row * 80));
            }
        }
    }
}

TEST(Dib, GetDIBitsWithoutBufferDescribesTheBitmap) {
    Canvas a(7, 2);
    BITMAPINFO info;
    // A bit count of 0 with no buffer asks the call to fill in the header rather than copy pixels.
    info.bmiHeader.biBitCount = 0;
    ASSERT_NE(GetDIBits(a.dc, a.bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.bmiHeader.biWidth, 7);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 7u * 2 * 4);
}

TEST(Dib, UnsupportedOrHostileHeadersFail) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 8;
    // The pointer starts as non-null so that the check below proves the failing call cleared it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 32;
    // At 4 bytes per pixel this is 2^42 bytes, which would become 0 if the size were computed in
    // 32 bits.
    info.bmiHeader.biWidth = 1 << 20;
    info.bmiHeader.biHeight = 1 << 20;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // The negated value of INT32_MIN does not fit in 32 bits, so the height cannot simply be
    // turned positive.
    info.bmiHeader.biHeight = INT32_MIN;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    Canvas a(4, 4);
    std::vector<std::uint8_t> buffer(64);
    info.bmiHeader.biWidth = 5;  // not the bitmap's width
    info.bmiHeader.biHeight = 4;
    EXPECT_EQ(SetDIBits(a.dc, a.bitmap, 0, 4, buffer.data(), &info, DIB_RGB_COLORS), 0);
    info.bmiHeader.biWidth = 4;
    EXPECT_EQ(SetDIBits(a.dc, a.bitmap, 9, 1, buffer.data(), &info, DIB_RGB_COLORS), 0) << "start past the end";
    // The bitmap has 4 rows, so from row 2 only two of the 99 requested lines remain.
    EXPECT_EQ(SetDIBits(a.dc, a.bitmap, 2, 99, buffer.data(), &info, DIB_RGB_COLORS), 2) << "lines limited";
}

TEST(Dib, SetDIBitsReadsPaletteFormats) {
    // A header followed by a four-entry colour table, in one buffer.
    struct {
        // BITMAPINFO declares room for one colour only, so this struct supplies the longer table
        // and is cast for the call.
        BITMAPINFOHEADER header;
        RGBQUAD colors[4];
    } info;
    info.header.biWidth = 3;
    info.header.biHeight = -1;
    info.colors[0] = RGBQUAD{0, 0, 0, 0};
    info.colors[1] = RGBQUAD{0, 0, 255, 0};  // red (blue, green, red order)
    info.colors[2] = RGBQUAD{255, 0, 0, 0};  // blue
    info.colors[3] = RGBQUAD{0, 255, 0, 0};  // green
    // The table holds fewer colours than either bit depth could index, so the count must be given.
    info.header.biClrUsed = 4;
    const std::uint8_t eight[4] = {1, 2, 3, 0};
    // The high half of a byte is the left pixel: 0x12 gives indexes 1 and 2, and 0x30 gives 3
    // followed by padding.
    const std::uint8_t four[4] = {0x12, 0x30, 0, 0};
    for (WORD bits : {WORD(8), WORD(4)}) {
        Canvas c(3, 1);
        info.header.biBitCount = bits;
        ASSERT_EQ(SetDIBits(c.dc, c.bitmap, 0, 1, bits == 8 ? eight : four, reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS),
                  1)
            << bits;
        EXPECT_EQ(c.rgb(0, 0), px(255, 0, 0)) << bits;
        EXPECT_EQ(c.rgb(1, 0), px(0, 0, 255)) << bits;
        EXPECT_EQ(c.rgb(2, 0), px(0, 255, 0)) << bits;
    }
}
