/*
 * Checks how V3D::FontFile reads, sizes and writes a font: a header of glyph widths, baseline and
 * bitmap width, then a texel bitmap whose dimensions follow from that width alone. `content`
 * builds the plain bytes with a chosen width and texel count, which the tests make agree or
 * disagree. A bad width or short bitmap makes `read` return false with `error` set, whereas input
 * ending inside the header throws. Further tests read back what `encode` wrote and inspect the
 * glyphs of the shipped font.
 */
#include "GLV3D/FontFile.h"

#include "V3D/BinaryInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using V3D::BinaryInput;
using V3D::FontFile;

constexpr int littleEndian = 1;

// Uncompressed content: tag, 128 widths, baseline, bitmap width W and
// `texels` bytes.
std::vector<std::uint8_t> content(int width, std::size_t texels) {
    std::vector<std::uint8_t> b(FontFile::headerBytes + texels, 0);
    b[0] = 0x12;
    // Widths run from 1 to 7 in two-byte fields whose high byte stays 0; glyph 76 gets 76 % 7 + 1
    // = 7 and glyph 127 gets 2.
    for (int c = 0; c < 128; ++c)
        b[4 + 2 * c] = std::uint8_t(c % 7 + 1);
    b[260] = 5;
    b[262] = std::uint8_t(width & 0xff);
    b[263] = std::uint8_t(width >> 8);
    for (std::size_t i = 0; i < texels; ++i)
        b[FontFile::headerBytes + i] = std::uint8_t(i);
    return b;
}

TEST(FontFile, CellAndTextureSizes) {
    struct Case {
        int width, cell, textureWidth, textureHeight;
    };
    // Cells of 32 texels give a 512 x 256 bitmap; odd widths round up to
    // powers of two, and the cell is W / 16 rounded down.
    const Case cases[] = {
        {512, 32, 512, 256}, {16, 1, 16, 8}, {48, 3, 64, 32}, {100, 6, 128, 64}, {65535, 4095, 65536, 32768}};
    // The texture height is half its width, so 100 gives 128 x 64. 65535 is the largest width the
    // 16-bit field holds, and its texture width of 65536 no longer fits in 16 bits.
    for (const Case& c : cases) {
        FontFile f;
        f.bitmapWidth = std::uint16_t(c.width);
        EXPECT_EQ(c.cell, f.cellSize()) << c.width;
        EXPECT_EQ(c.textureWidth, f.textureWidth()) << c.width;
        EXPECT_EQ(c.textureHeight, f.textureHeight()) << c.width;
    }
}

TEST(FontFile, ReadsWidthsBaselineAndBitmap) {
    // A width of 48 needs a 64 x 32 bitmap; the 5 bytes beyond it must be left out of `texels`
    // without making the read fail.
    const std::vector<std::uint8_t> bytes = content(48, 64 * 32 + 5);
    BinaryInput in(bytes.data(), int(bytes.size()), littleEndian);
    FontFile f;
    ASSERT_TRUE(f.read(in)) << f.error;
    EXPECT_EQ(0x12, f.tag);
    EXPECT_EQ(1, f.subWidth[0]);
    EXPECT_EQ(7, f.subWidth[76]);
    EXPECT_EQ(2, f.subWidth[127]);
    EXPECT_EQ(5, f.baseline);
    EXPECT_EQ(3, f.cellSize());
    ASSERT_EQ(64u * 32u, f.texels.size());
    EXPECT_EQ(0, f.texels[0]);
    EXPECT_EQ(std::uint8_t(64 * 32 - 1), f.texels.back());
}

TEST(FontFile, DamagedContentIsRefused) {
    struct Case {
        const char* name;
        int width;
        std::size_t texels;
        bool accepted;
    };
    // Width 15 comes with the 128 bytes its rounded 16 x 8 texture would need, so the refusal
    // rests on the cell size, 15 / 16 = 0. Width 65535 would need 65536 * 32768 = 2^31 bytes, one
    // more than a 32-bit int can hold.
    const Case cases[] = {
        {"cells of one texel", 16, 16 * 8, true},       {"no cell", 0, 16, false},
        {"narrower than 16 cells", 15, 16 * 8, false},  {"bitmap one byte short", 48, 64 * 32 - 1, false},
        {"huge bitmap, few bytes", 65535, 4096, false},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = content(c.width, c.texels);
        BinaryInput in(bytes.data(), int(bytes.size()), littleEndian);
        FontFile f;
        EXPECT_EQ(c.accepted, f.read(in)) << c.name;
        EXPECT_EQ(c.accepted, f.error.empty()) << c.name << ": " << f.error;
        if (!c.accepted) {
            EXPECT_TRUE(f.texels.empty()) << c.name;
        }
    }
    // Content that ends inside the widths is the reader's error.
    const std::vector<std::uint8_t> cut(100, 0);
    BinaryInput in(cut.data(), int(cut.size()), littleEndian);
    FontFile f;
    // After the 4-byte tag, 100 bytes hold only 48 of the 128 widths. A caller of `read` has to
    // expect this exception as well as a false result.
    EXPECT_THROW(f.read(in), BinaryInput::ReadError);
}

TEST(FontFile, WrittenFilesReadBack) {
    FontFile written;
    // A negative tag shows that the sign survives the round trip.
    written.tag = -7;
    for (int c = 0; c < FontFile::numGlyphs; ++c)
        written.subWidth[c] = std::uint16_t(c * 3 % 17);
    written.baseline = 13;
    written.bitmapWidth = 256;
    // 256 is already a power of two, so the bitmap must be exactly 256 x 128; `encode` throws on a
    // mismatch, as the end of the test shows.
    written.texels.resize(256 * 128);
    for (std::size_t i = 0; i < written.texels.size(); ++i)
        written.texels[i] = std::uint8_t(i * 31 >> 3);
    const std::vector<std::uint8_t> bytes = written.encode();
    BinaryInput in(bytes.data(), int(bytes.size()), littleEndian, true);
    FontFile read;
    ASSERT_TRUE(read.read(in)) << read.error;
    EXPECT_EQ(written.tag, read.tag);
    for (int c = 0; c < FontFile::numGlyphs; ++c)
        EXPECT_EQ(written.subWidth[c], read.subWidth[c]) << c;
    EXPECT_EQ(written.baseline, read.baseline);
    EXPECT_EQ(written.texels, read.texels);
    // A bitmap that does not match the width is never written.
    written.texels.pop_back();
    EXPECT_THROW(written.encode(), std::invalid_argument);
}

}  // namespace

namespace {

TEST(FontFile, TheShippedFontHasEveryPrintableGlyph) {
    V3D::BinaryInput in(std::string(VANTOR_FIXTURES) + "/../../content/fonts/comics.fnt", littleEndian, true);
    FontFile f;
    ASSERT_TRUE(f.read(in)) << f.error;
    ASSERT_GE(f.cellSize(), 8);
    const int cell = f.cellSize();
    EXPECT_GT(f.baseline, cell / 2);
    EXPECT_LT(f.baseline, cell);
    // Space, glyph 32, is left out because it has no ink; only its advance is checked, after the
    // loop.
    for (int c = 33; c < 127; ++c) {
        EXPECT_GT(f.subWidth[c], 0) << c;
        EXPECT_LE(f.subWidth[c], cell) << c;
        int ink = 0;
        bool inHiddenRows = false;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                // Glyphs sit 16 to a row: "A", 65, is at column 1, row 4, so with 32-texel cells
                // and a 512-wide texture its first texel is 4 * 32 * 512 + 32 = 65568.
                const std::uint8_t a = f.texels[std::size_t((c / 16) * cell + y) * std::size_t(f.textureWidth()) +
                                                std::size_t((c % 16) * cell + x)];
                // Only texels above 128 count as ink, while the edge check below reacts to any
                // nonzero texel, however faint.
                ink += a > 128;
                // Drawn quads skip the top row, the two bottom rows and the
                // right column of a cell.
                if (a && (y == 0 || y >= cell - 2 || x == cell - 1))
                    inHiddenRows = true;
            }
        EXPECT_GT(ink, 4) << c;
        EXPECT_FALSE(inHiddenRows) << c;
    }
    EXPECT_GT(f.subWidth[int(' ')], 0);
}

}  // namespace
