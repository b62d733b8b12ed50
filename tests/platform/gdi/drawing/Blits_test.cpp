/*
 * Runs the blit calls on small in-memory images and compares the resulting pixel words with
 * hand-worked values or with a slow per-pixel formula written in the test. Canvas supplies the DC
 * and direct access to its pixels, so input is written and output read without further drawing
 * calls. Brushes and bitmaps are selected out of a DC before they are deleted. The later tests use
 * longer runs and repeatable scrambled data, and keep a copy of the destination from before the
 * call because the formulas need its old values.
 */
#include "platform/gdi/drawing/Blits.h"

#include "platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace win;
using gditest::Canvas;
using gditest::px;

namespace {

// A 2 x 2 pattern brush of the four pixel words given row by row.
HBRUSH patternBrush(const std::uint32_t (&words)[4]) {
    // The bitmap is gone before the brush is first used, so the brush must not depend on it
    // afterwards.
    HBITMAP b = CreateBitmap(2, 2, 1, 32, words);
    HBRUSH brush = CreatePatternBrush(b);
    DeleteObject(b);
    return brush;
}

void fill2x2(Canvas& c, const std::uint32_t (&words)[4]) {
    for (int i = 0; i < 4; ++i)
        c.set(i % 2, i / 2, words[i]);
}

}  // namespace

// Pattern, source and destination differ in every pixel, and the truth
// table of each operation is written out as its definition.
TEST(Blits, RasterOperationsOnTwoByTwoMatchTheirTruthTables) {
    // Pixel 3 under SRCINVERT is 0x00FF00 ^ 0x0000FF = 0x00FFFF, and pixel 2 under MERGECOPY is
    // 0x0FF033 & 0x555555 = 0x055011.
    const std::uint32_t P[4] = {px(0, 0, 0), px(255, 255, 255), px(0x0F, 0xF0, 0x33), px(255, 0, 0)};
    const std::uint32_t S[4] = {px(0, 0, 0), px(0, 0, 0), px(0x55, 0x55, 0x55), px(0, 255, 0)};
    const std::uint32_t D[4] = {px(255, 255, 255), px(0x12, 0x34, 0x56), px(0xAA, 0x0F, 0xF0), px(0, 0, 255)};
    struct Case {
        const char* name;
        DWORD rop;
        std::function<std::uint32_t(std::uint32_t, std::uint32_t, std::uint32_t)> truth;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, [](auto, auto s, auto) { return s; }},
        {"SRCINVERT", SRCINVERT, [](auto, auto s, auto d) { return s ^ d; }},
        {"SRCAND", SRCAND, [](auto, auto s, auto d) { return s & d; }},
        {"SRCPAINT", SRCPAINT, [](auto, auto s, auto d) { return s | d; }},
        {"PATCOPY", PATCOPY, [](auto p, auto, auto) { return p; }},
        {"PATINVERT", PATINVERT, [](auto p, auto, auto d) { return p ^ d; }},
        {"DSTINVERT", DSTINVERT, [](auto, auto, auto d) { return ~d & 0x00FFFFFFu; }},
        {"MERGECOPY", MERGECOPY, [](auto p, auto s, auto) { return p & s; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](auto, auto s, auto) { return ~s & 0x00FFFFFFu; }},
        {"BLACKNESS", BLACKNESS, [](auto, auto, auto) { return 0u; }},
    };
    HBRUSH brush = patternBrush(P);
    for (const Case& k : cases) {
        // Fresh canvases for each operation, since the blit overwrites the destination that the
        // next case needs intact.
        Canvas src(2, 2), dst(2, 2);
        fill2x2(src, S);
        fill2x2(dst, D);
        SelectObject(dst.dc, brush);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, k.rop)) << k.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dst.rgb(i % 2, i / 2), k.truth(P[i], S[i], D[i]) & 0x00FFFFFF) << k.name << " pixel " << i;
        // Selects the pattern brush out, so that it is in no DC when it is deleted after the loop.
        SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(brush);
}

// Pattern bytes 0xF0, source 0xCC and destination 0xAA give every
// operation's own index as the result byte: all 256 are checked.
TEST(Blits, EveryTernaryOperationComputesItsIndex) {
    const std::uint32_t P[4] = {px(0xF0, 0xF0, 0xF0), px(0xF0, 0xF0, 0xF0), px(0xF0, 0xF0, 0xF0), px(0xF0, 0xF0, 0xF0)};
    HBRUSH brush = patternBrush(P);
    Canvas src(1, 1, false, px(0xCC, 0xCC, 0xCC));
    for (int code = 0; code < 256; ++code) {
        Canvas dst(1, 1, false, px(0xAA, 0xAA, 0xAA));
        SelectObject(dst.dc, brush);
        // The operation's index sits in bits 16 to 23 of the raster code. Bit 6 shows why the
        // result equals it: 0xF0 and 0xCC have that bit set and 0xAA has it clear, which reads as
        // 110, or 6, so the result takes bit 6 of the index.
        BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, DWORD(code) << 16);
        EXPECT_EQ(dst.rgb(0, 0), px(code, code, code)) << "operation " << code;
        SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(brush);
}

TEST(Blits, InvertingTwiceRestoresThePixels) {
    Canvas c(12, 9);
    // The top byte starts at zero because PATINVERT reads no source and leaves that byte zero; any
    // other value there would not come back after the second call.
    for (int i = 0; i < 12 * 9; ++i)
        c.pixels[i] = std::uint32_t(i * 2654435761u) & 0x00FFFFFF;
    std::vector<std::uint32_t> before(c.pixels, c.pixels + 12 * 9);
    SelectObject(c.dc, GetHalftoneBrush());
    // Shifts the pattern's phase by one column. Both PatBlt calls must see the same origin, or the
    // second XOR would meet different pattern pixels and not cancel the first.
    SetBrushOrgEx(c.dc, 1, 0, nullptr);
    PatBlt(c.dc, 1, 1, 9, 6, PATINVERT);
    EXPECT_NE(std::vector<std::uint32_t>(c.pixels, c.pixels + 12 * 9), before);
    PatBlt(c.dc, 1, 1, 9, 6, PATINVERT);
    EXPECT_EQ(std::vector<std::uint32_t>(c.pixels, c.pixels + 12 * 9), before);
    const RECT r{2, 1, 10, 8};
    // The focus rectangle is drawn by XOR as well, so drawing it again with the same rectangle
    // erases it.
    DrawFocusRect(c.dc, &r);
    EXPECT_NE(std::vector<std::uint32_t>(c.pixels, c.pixels + 12 * 9), before);
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(std::vector<std::uint32_t>(c.pixels, c.pixels + 12 * 9), before);
}

TEST(Blits, CopiesKeepTheSourceAlphaAndPatternsWriteZero) {
    Canvas src(1, 1, false, 0x80FF0000u), dst(2, 1, false, 0xFF000000u);
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY);
    PatBlt(dst.dc, 1, 0, 1, 1, PATCOPY);
    // Compared with at() and not rgb(), because the top byte is what matters here: the copy brings
    // 0x80 along, while the default white brush replaces 0xFF with 0.
    EXPECT_EQ(dst.at(0, 0), 0x80FF0000u);
    EXPECT_EQ(dst.at(1, 0), px(255, 255, 255));
}

TEST(Blits, MonochromeSourceTakesTheDestinationColours) {
    // The leftmost pixel is the high bit of the first byte, and a row is padded to a multiple of
    // two bytes, hence the second zero.
    const std::uint8_t bits[2] = {0x80, 0};  // pixel 0 set, pixel 1 clear
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, mono);
    Canvas dst(2, 1);
    SetBkColor(dst.dc, RGB(1, 2, 3));
    SetTextColor(dst.dc, RGB(7, 8, 9));
    BitBlt(dst.dc, 0, 0, 2, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.rgb(0, 0), px(1, 2, 3)) << "1 bits take the background colour";
    EXPECT_EQ(dst.rgb(1, 0), px(7, 8, 9)) << "0 bits take the text colour";
    // Colour to monochrome: the source's background colour becomes 1.
    HBITMAP mono2 = CreateBitmap(2, 1, 1, 1, nullptr);
    SelectObject(mem, mono2);
    // Pixel 1 still holds (7, 8, 9) from the first blit. It differs from the background colour set
    // next, so it becomes 0 while this pixel becomes 1.
    dst.set(0, 0, px(9, 9, 9));
    SetBkColor(dst.dc, RGB(9, 9, 9));
    BitBlt(mem, 0, 0, 2, 1, dst.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
    // Takes mono2 out of the DC; mono already left it when mono2 was selected. Both can then be
    // deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(mono);
    DeleteObject(mono2);
}

TEST(Blits, OverlappingCopyWithinOneBitmapReadsTheSourceFirst) {
    Canvas c(5, 1);
    for (int x = 0; x < 5; ++x)
        c.set(x, 0, std::uint32_t(x + 1));
    // Copying pixel by pixel from the left would read values already overwritten and give 1, 1, 1,
    // 1, 1.
    BitBlt(c.dc, 1, 0, 4, 1, c.dc, 0, 0, SRCCOPY);
    const std::uint32_t expected[5] = {1, 1, 2, 3, 4};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(c.at(x, 0), expected[x]) << x;
}

TEST(Blits, SourceOutsideItsBitmapIsNotRead) {
    Canvas src(2, 2, false, px(1, 1, 1)), dst(4, 4, false, px(9, 9, 9));
    // Destination (x, y) reads source (x - 1, y - 1), so only columns and rows 1 and 2 have a
    // source pixel. The others keep their old colour, and the call still succeeds.
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, -1, -1, SRCCOPY));
    EXPECT_EQ(dst.rgb(0, 0), px(9, 9, 9));
    EXPECT_EQ(dst.rgb(1, 1), px(1, 1, 1));
    EXPECT_EQ(dst.rgb(2, 2), px(1, 1, 1));
    EXPECT_EQ(dst.rgb(3, 3), px(9, 9, 9));
}

TEST(Blits, StretchBltScalesAndMirrors) {
    Canvas src(2, 1), dst(4, 1);
    src.set(0, 0, px(255, 0, 0));
    src.set(1, 0, px(0, 0, 255));
    StretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.rgb(0, 0), px(255, 0, 0));
    EXPECT_EQ(dst.rgb(1, 0), px(255, 0, 0));
    EXPECT_EQ(dst.rgb(2, 0), px(0, 0, 255));
    // A negative width covers x + width .. x - 1, mirrored.
    StretchBlt(dst.dc, 4, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    // The run starts at the right edge and goes left, so column 0 is its far end and takes the
    // last source pixel.
    EXPECT_EQ(dst.rgb(0, 0), px(0, 0, 255));
    EXPECT_EQ(dst.rgb(1, 0), px(0, 0, 255));
    EXPECT_EQ(dst.rgb(2, 0), px(255, 0, 0));
    EXPECT_EQ(dst.rgb(3, 0), px(255, 0, 0));
}

TEST(Blits, AlphaBlendMatchesThePremultipliedFormulaToTheByte) {
    // Each byte: s = source * constant / 255, d = s + d * (255 - s.alpha) / 255.
    struct Case {
        std::uint32_t source, destination;
        BYTE constant, format;
        // Divisions round down. Red in the first case is 100 + 200 * 127 / 255 = 100 + 99 = 199,
        // or 0xC7. With the constant at 128 the source alpha drops to 64 and its red to 50, giving
        // 50 + 200 * 191 / 255 = 199 again. Without AC_SRC_ALPHA the constant alone weighs both
        // sides: (100 * 128 + 200 * 127) / 255 = 149, or 0x95.
        std::uint32_t expected;
    } cases[] = {
        {0x80643200u, 0x00C864FFu, 255, AC_SRC_ALPHA, 0x80C7637Fu},
        {0x80643200u, 0x00C864FFu, 128, AC_SRC_ALPHA, 0x40C763BFu},
        {0xFF102030u, 0x00FFFFFFu, 255, AC_SRC_ALPHA, 0xFF102030u},
        {0x00000000u, 0x00123456u, 255, AC_SRC_ALPHA, 0x00123456u},
        {0x00643200u, 0x00C864FFu, 128, 0, 0x00954A7Fu},
    };
    for (const Case& k : cases) {
        Canvas src(1, 1, false, k.source), dst(1, 1, false, k.destination);
        BLENDFUNCTION bf;
        bf.SourceConstantAlpha = k.constant;
        bf.AlphaFormat = k.format;
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf));
        EXPECT_EQ(dst.at(0, 0), k.expected) << std::hex << k.source << " over " << k.destination;
    }
    Canvas src(2, 2), dst(2, 2);
    BLENDFUNCTION bf;
    // The source rectangle would span 1 to 3 in a 2 x 2 bitmap. Unlike BitBlt, which skips the
    // missing pixels, AlphaBlend refuses the whole call.
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 2, src.dc, 1, 1, 2, 2, bf)) << "source outside its bitmap fails";
}

TEST(Blits, TransparentBltSkipsItsKeyColour) {
    Canvas src(3, 1), dst(3, 1, false, px(255, 0, 0));
    src.set(0, 0, px(255, 0, 255));
    src.set(1, 0, px(0, 0, 255));
    // One step of blue away from the key, so it has to be copied.
    src.set(2, 0, px(255, 0, 254));
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.rgb(0, 0), px(255, 0, 0));
    EXPECT_EQ(dst.rgb(1, 0), px(0, 0, 255));
    EXPECT_EQ(dst.rgb(2, 0), px(255, 0, 254)) << "only the exact key is skipped";
}

TEST(Blits, ShrinkingCombinesPixelsByTheStretchMode) {
    // Two source pixels fall on one destination pixel.
    struct Case {
        int mode;
        // BLACKONWHITE ANDs the two pixels and WHITEONBLACK ORs them. HALFTONE averages each
        // channel, rounding up in blue: (0x20 + 0x2F) / 2 = 39.5 gives 0x28. COLORONCOLOR keeps
        // the second pixel alone, which equals the OR here because it contains every bit of the
        // first.
        std::uint32_t expected;
    } cases[] = {
        {BLACKONWHITE, px(0x10, 0x00, 0x20)},
        {WHITEONBLACK, px(0x30, 0xF0, 0x2F)},
        {HALFTONE, px(0x20, 0x78, 0x28)},
        {COLORONCOLOR, px(0x30, 0xF0, 0x2F)},
    };
    for (const Case& k : cases) {
        Canvas src(2, 1), dst(1, 1);
        src.set(0, 0, px(0x10, 0x00, 0x20));
        src.set(1, 0, px(0x30, 0xF0, 0x2F));
        SetStretchBltMode(dst.dc, k.mode);
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
        EXPECT_EQ(dst.rgb(0, 0), k.expected) << "mode " << k.mode;
    }
}

namespace {

// Spreads an index over all 32 bits, top byte included, and gives the same value on every run, so
// a failure can be repeated.
std::uint32_t scramble(std::uint32_t i) { return i * 2654435761u ^ (i >> 7) * 40503u; }

// The general formula of a ternary operation, bit by bit.
std::uint32_t ternary(int code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int bit = 0; bit < 32; ++bit) {
        // The three bits form an index with the pattern as 4, the source as 2 and the destination
        // as 1, which picks a bit of the code. For 0xCC the set bits are 2, 3, 6 and 7, exactly
        // the indices with the source bit on, so the result is the source.
        const int i = int((p >> bit) & 1) << 2 | int((s >> bit) & 1) << 1 | int((d >> bit) & 1);
        r |= std::uint32_t((code >> i) & 1) << bit;
    }
    return r;
}

}  // namespace

// Runs long enough for the whole-row loops, a 3 x 5 brush whose phase moves
// with the origin, and a clip that cuts every row in two: each of the 256
// operations gives what the formula gives at every pixel.
TEST(Blits, WideRunsWithPatternsMatchThePerPixelFormula) {
    const int w = 41, h = 6, bw = 3, bh = 5;
    std::uint32_t brushWords[bw * bh];
    for (int i = 0; i < bw * bh; ++i)
        brushWords[i] = scramble(std::uint32_t(i) + 11) & 0x00FFFFFFu;
    HBITMAP brushBits = CreateBitmap(bw, bh, 1, 32, brushWords);
    HBRUSH brush = CreatePatternBrush(brushBits);
    Canvas src(w, h);
    for (int i = 0; i < w * h; ++i)
        src.pixels[i] = scramble(std::uint32_t(i) + 1000);
    // Right edges are exclusive, so the combined clip leaves out columns 17 and 18 and splits each
    // row into two runs.
    HRGN clip = CreateRectRgn(0, 0, 17, h);
    HRGN right = CreateRectRgn(19, 0, w, h);
    CombineRgn(clip, clip, right, RGN_OR);
    for (int code = 0; code < 256; ++code) {
        Canvas dst(w, h);
        for (int i = 0; i < w * h; ++i)
            dst.pixels[i] = scramble(std::uint32_t(i) + 5000);
        std::vector<std::uint32_t> before(dst.pixels, dst.pixels + w * h);
        SelectObject(dst.dc, brush);
        SetBrushOrgEx(dst.dc, 2, 1, nullptr);
        SelectClipRgn(dst.dc, clip);
        BitBlt(dst.dc, 1, 0, w - 1, h, src.dc, 0, 0, DWORD(code) << 16);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Column 0, left of the blit, and the two clipped columns must keep this old
                // value.
                std::uint32_t expected = before[std::size_t(y * w + x)];
                if (x >= 1 && (x < 17 || x >= 19)) {
                    // The brush's first pixel lies at the origin (2, 1). Adding the brush size
                    // before the remainder keeps the index from going negative: x = 1 gives (1 - 2
                    // + 3) % 3 = 2, and y = 0 gives row 4.
                    const std::uint32_t p = brushWords[((y - 1 + bh) % bh) * bw + (x - 2 + bw) % bw];
                    // The source is read one column to the left because the blit starts at x = 1.
                    // The check below compares the code's bits for source 1 with those for source
                    // 0; equal halves mean the source has no effect. PATCOPY's 0xF0 gives 0x30 for
                    // both, while SRCCOPY's 0xCC gives 0x33 and 0.
                    expected = ternary(code, p, src.at(x - 1, y), expected);
                    // Operations that read no source leave the alpha byte 0.
                    if (!((code >> 2 & 0x33) != (code & 0x33)))
                        expected &= 0x00FFFFFFu;
                }
                ASSERT_EQ(dst.at(x, y), expected) << "operation " << code << " at " << x << "," << y;
            }
        SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(clip);
    DeleteObject(right);
    DeleteObject(brush);
    DeleteObject(brushBits);
}

// Every source alpha and a spread of channels, in runs long enough for the
// four-pixels-at-a-time path, for the three ways of blending.
TEST(Blits, AlphaBlendRunsMatchTheFormulaForEveryAlpha) {
    // One column for each alpha value from 0 to 255.
    const int w = 256, h = 3;
    Canvas src(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With a limit of alpha + 1 the remainders run from 0 to the alpha itself, and at
            // alpha 0 the divisor is 1 rather than 0.
            const std::uint32_t a = std::uint32_t(x), r = scramble(std::uint32_t(y * w + x));
            // Channels up to the alpha, as premultiplied images hold, and
            // above it on the last row (the sum saturates at 255).
            const std::uint32_t limit = y == 2 ? 256 : a + 1;
            src.set(x, y, a << 24 | (r % limit) << 16 | ((r >> 9) % limit) << 8 | ((r >> 18) % limit));
        }
    struct Mode {
        BYTE constant, format;
    } modes[] = {{255, AC_SRC_ALPHA}, {77, AC_SRC_ALPHA}, {200, 0}};
    for (const Mode& m : modes) {
        Canvas dst(w, h);
        for (int i = 0; i < w * h; ++i)
            dst.pixels[i] = scramble(std::uint32_t(i) + 99);
        std::vector<std::uint32_t> before(dst.pixels, dst.pixels + w * h);
        BLENDFUNCTION bf;
        bf.SourceConstantAlpha = m.constant;
        bf.AlphaFormat = m.format;
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, w, h, src.dc, 0, 0, w, h, bf));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t sv = src.at(x, y), dv = before[std::size_t(y * w + x)];
                std::uint32_t expected = 0;
                const std::uint32_t ca = m.constant;
                // The constant scales the source alpha before it weighs the destination: 200 with
                // a constant of 77 becomes 60. Without AC_SRC_ALPHA this value is not used.
                const std::uint32_t sa = m.format ? (sv >> 24) * ca / 255 : 0;
                // The last step, c = 24, puts the alpha byte through the same formula as the
                // colours.
                for (int c = 0; c < 32; c += 8) {
                    const std::uint32_t s = (sv >> c) & 0xff, d = (dv >> c) & 0xff;
                    // The cap matters on the last row, where a channel may exceed its alpha: 255
                    // over 255 at alpha 0 would sum to 510. The other branch divides the whole sum
                    // once; with a constant of 200, 1 over 1 stays 1, whereas dividing each term
                    // separately would give 0.
                    const std::uint32_t v = m.format ? std::min<std::uint32_t>(255, s * ca / 255 + d * (255 - sa) / 255)
                                                     : (s * ca + d * (255 - ca)) / 255;
                    expected |= v << c;
                }
                ASSERT_EQ(dst.at(x, y), expected) << "constant " << int(ca) << " at " << x << "," << y;
            }
    }
}

// Enlarged, mirrored and shrunk by COLORONCOLOR: each destination pixel
// takes the source pixel under its centre.
TEST(Blits, StretchedRowsTakeTheSourcePixelUnderEachCentre) {
    Canvas src(5, 3);
    for (int i = 0; i < 15; ++i)
        src.pixels[i] = scramble(std::uint32_t(i));
    struct Case {
        int w, h, sw, sh;
    } cases[] = {{13, 7, 5, 3}, {-13, 7, 5, 3}, {13, -7, 5, 3}, {3, 2, 5, 3}, {11, 3, -5, 3}};
    for (const Case& k : cases) {
        Canvas dst(13, 7);
        SetStretchBltMode(dst.dc, COLORONCOLOR);
        // A negative extent runs back from its start, so it starts at the far edge to cover the
        // same pixels as a positive one.
        const int x = k.w < 0 ? 13 : 0, y = k.h < 0 ? 7 : 0, sx = k.sw < 0 ? 5 : 0;
        ASSERT_TRUE(StretchBlt(dst.dc, x, y, k.w, k.h, src.dc, sx, 0, k.sw, k.sh, SRCCOPY));
        auto source = [](int i, int dn, int sn) {
            const int ad = std::abs(dn), as = std::abs(sn);
            // The centre of pixel i is at i + 1/2, scaled by source over destination and kept in
            // integers by doubling both sides. Shrinking 5 to 3 picks 1 * 5 / 6 = 0, 3 * 5 / 6 = 2
            // and 5 * 5 / 6 = 4.
            const int j = int((2ll * i + 1) * as / (2ll * ad));
            // The axis is mirrored when exactly one of the two extents is negative: at width -13
            // the first column takes source column 4.
            return (dn < 0) != (sn < 0) ? as - 1 - j : j;
        };
        // Only the covered area is compared, which for the 3 x 2 case is a corner of the canvas.
        for (int j = 0; j < std::abs(k.h); ++j)
            for (int i = 0; i < std::abs(k.w); ++i)
                ASSERT_EQ(dst.at(i, j), src.at(source(i, k.w, k.sw), source(j, k.h, k.sh)))
                    << k.w << "x" << k.h << " at " << i << "," << j;
    }
}
