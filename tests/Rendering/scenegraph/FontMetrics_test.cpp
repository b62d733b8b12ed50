/*
 * Checks text measurement and glyph placement against a small synthetic font, with expected values
 * worked out by hand. The font is encoded and read back once, and the other tests build
 * FontMetrics from it directly. Advance and shift feed layout, which yields textured quads and the
 * end of the pen's path, while bounds and align give the size and the start position of a text.
 * All expected positions rest on a size of 10 giving a line height of 15.
 */
#include "Rendering/scenegraph/FontMetrics.h"

#include "GLV3D/FontFile.h"
#include "V3D/BinaryInput.h"

#include <gtest/gtest.h>

namespace {

using Ogre::FontMetrics;

// A font of 16-texel cells: every glyph 8 texels wide, 'M' 12, baseline 12.
V3D::FontFile sixteenTexelFont() {
    V3D::FontFile file;
    // A width of 256 makes 16 columns of 16 texels. With 128 characters that is 8 rows, hence the
    // 256 * 128 texels below.
    file.bitmapWidth = 256;
    file.baseline = 12;
    for (auto& w : file.subWidth)
        w = 8;
    // 'M' must differ from the other glyphs, because fixed spacing is derived from its width.
    file.subWidth[77] = 12;
    file.texels.assign(256 * 128, 0);
    return file;
}

TEST(FontMetrics, FileOfTextureWidth256) {
    const std::vector<std::uint8_t> bytes = sixteenTexelFont().encode();
    V3D::BinaryInput in(bytes.data(), int(bytes.size()), 1, true);
    V3D::FontFile read;
    // Stops here on a failed read, since the checks below would describe a half-filled font.
    ASSERT_TRUE(read.read(in)) << read.error;
    EXPECT_EQ(read.cellSize(), 16);
    EXPECT_EQ(read.textureWidth(), 256);
    EXPECT_EQ(read.textureHeight(), 128);
    EXPECT_EQ(V3D::FontFile::headerBytes, 264);
    EXPECT_EQ(read.texels.size(), 32768u);
    const FontMetrics m(read);
    EXPECT_EQ(m.charWidth, 16);
    EXPECT_EQ(m.charHeight, 16);
    EXPECT_EQ(m.baseline, 12);
}

TEST(FontMetrics, AdvanceAndShiftAtSize10) {
    const FontMetrics m(sixteenTexelFont());
    // Size 10 gives a height of 15, so a texel scales by 15 / 16 = 0.9375 and a glyph 8 texels
    // wide advances 7.5. The shift of 3.75 is half of what the 15-wide quad has beyond that
    // advance.
    EXPECT_FLOAT_EQ(m.advance('a', 10, FontMetrics::Proportional), 7.5f);
    EXPECT_FLOAT_EQ(m.shift('a', 10, FontMetrics::Proportional), 3.75f);
    // Fixed spacing: 0.85 of 'M' for every character, no shift.
    EXPECT_FLOAT_EQ(m.advance('a', 10, FontMetrics::Fixed), float(0.9375 * 12 * 0.85));
    EXPECT_FLOAT_EQ(m.advance(' ', 10, FontMetrics::Fixed), float(0.9375 * 12 * 0.85));
    EXPECT_FLOAT_EQ(m.shift('a', 10, FontMetrics::Fixed), 0.0f);
}

TEST(FontMetrics, GlyphQuadsOfALetterASpaceAndALetter) {
    const FontMetrics m(sixteenTexelFont());
    // The space moves the pen but gets no quad: two quads come back, yet the end counts three
    // advances, and 'B' starts two advances after 'A'.
    const FontMetrics::Layout l = m.layout("A B", 100, 50, 10, FontMetrics::Proportional, 256, 128);
    ASSERT_EQ(l.quads.size(), 2u);
    EXPECT_FLOAT_EQ(l.xEnd, 100 + 3 * 7.5f);
    EXPECT_FLOAT_EQ(l.height, 15.0f);
    const FontMetrics::Quad& a = l.quads[0];
    // h = 15, k = 0.9375, w = 15; 'A' (65) is column 1, row 4.
    EXPECT_FLOAT_EQ(a.x0, 100 - 3.75f);
    EXPECT_FLOAT_EQ(a.x1, 100 - 3.75f + 15);
    // The quad is inset by one scaled texel at the bottom and the top, so the height of 15 shrinks
    // to 13.125.
    EXPECT_FLOAT_EQ(a.y0, 50 + 0.9375f);
    EXPECT_FLOAT_EQ(a.y1, 50 + 15 - 0.9375f);
    EXPECT_FLOAT_EQ(a.u0, 16.0f / 256);
    EXPECT_FLOAT_EQ(a.u1, 31.0f / 256);
    // Row 4 starts at texel 64, and sampling begins one texel inside it. Likewise u runs from 16
    // to 31, one texel short of the next column.
    EXPECT_FLOAT_EQ(a.vTop, 65.0f / 128);
    EXPECT_FLOAT_EQ(a.vBottom, 78.0f / 128);
    EXPECT_FLOAT_EQ(l.quads[1].x0, 100 + 15 - 3.75f);

    float w = 0, h = 0;
    m.bounds("A B", 10, FontMetrics::Proportional, &w, &h);
    EXPECT_FLOAT_EQ(w, 22.5f);
    EXPECT_FLOAT_EQ(h, 15.0f);
}

// A text of a mebibyte is laid out only where it can be seen: the quads of
// the visible part, the pen end of the whole text; a line out of sight
// gives none.
TEST(FontMetrics, OnlyTheVisiblePartOfAHugeTextIsLaidOut) {
    const FontMetrics m(sixteenTexelFont());
    const std::string text(1 << 20, 'A');
    FontMetrics::Visible window;
    window.left = 0;
    window.bottom = 0;
    window.right = 100;
    window.top = 100;
    const struct {
        float x, y;
        std::size_t quads;
    } cases[] = {
        // Advance 7.5, quad 15 wide starting 3.75 left of the pen: the
        // glyphs whose quads touch 0..100.
        {0, 50, 14},
        {-1000, 50, 16},  // begun far to the left, between two glyphs
        {0, 200, 0},      // above the window
        {200, 50, 0},     // right of it
    };
    // Glyph i covers x + 7.5 * i - 3.75 to x + 7.5 * i + 11.25. From x = 0, glyphs 0 to 13 touch
    // the window, which makes 14. From x = -1000, glyph 132 is the first to reach 0 and 147 the
    // last to start before 100, which makes 16.
    for (const auto& c : cases) {
        const FontMetrics::Layout l = m.layout(text, c.x, c.y, 10, FontMetrics::Proportional, 256, 128, window);
        EXPECT_EQ(l.quads.size(), c.quads) << c.x << ", " << c.y;
        // The pen end covers the whole text even when no quad is produced.
        EXPECT_FLOAT_EQ(l.xEnd, c.x + 7.5f * float(text.size())) << c.x << ", " << c.y;
    }
}

TEST(FontMetrics, HighBytesFoldOntoTheFirst128) {
    const FontMetrics m(sixteenTexelFont());
    // 0xC1 is 193, and 193 - 128 = 65 is 'A'. 0xA0 folds to 32, the space, so it advances without
    // a quad. The spacing argument 0 acts as proportional here, as the advance of 7.5 shows.
    const FontMetrics::Layout high = m.layout("\xC1", 0, 0, 10, 0, 256, 128);
    const FontMetrics::Layout plain = m.layout("A", 0, 0, 10, 0, 256, 128);
    ASSERT_EQ(high.quads.size(), 1u);
    EXPECT_EQ(high.quads[0].u0, plain.quads[0].u0);
    EXPECT_EQ(high.quads[0].vTop, plain.quads[0].vTop);
    const FontMetrics::Layout nbsp = m.layout("\xA0", 0, 0, 10, 0, 256, 128);
    EXPECT_TRUE(nbsp.quads.empty());
    EXPECT_FLOAT_EQ(nbsp.xEnd, 7.5f);
}

TEST(FontMetrics, EmptyTextAndAlignment) {
    const FontMetrics m(sixteenTexelFont());
    // Starting from -1 shows that bounds writes both values even for an empty text, which has no
    // width but keeps the full line height.
    float w = -1, h = -1;
    m.bounds("", 10, 0, &w, &h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 15.0f);
    EXPECT_TRUE(m.layout("", 0, 0, 10, 0, 256, 128).quads.empty());

    const struct {
        int xAlign, yAlign;
        float x, y;
    } cases[] = {
        {FontMetrics::AlignRight, FontMetrics::AlignTop, 100 - 15, 50 - 15},
        {FontMetrics::AlignLeft, FontMetrics::AlignBaseline, 100, 50 - 15 * 12.0f / 16},
        {FontMetrics::AlignCenter, FontMetrics::AlignMiddle, 100 - 7.5f, 50 - 7.5f},
        {FontMetrics::AlignLeft, FontMetrics::AlignBottom, 100, 50},
    };
    for (const auto& c : cases) {
        // align moves the anchor in place, so it is reset for each case. "ab" measures 15 by 15:
        // right and top subtract all of it, centre and middle half, and the baseline 15 * 12 / 16
        // = 11.25. Left and bottom leave the anchor alone.
        float x = 100, y = 50;
        m.align("ab", 10, c.xAlign, c.yAlign, 0, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x) << c.xAlign << "," << c.yAlign;
        EXPECT_FLOAT_EQ(y, c.y) << c.xAlign << "," << c.yAlign;
    }
}

}  // namespace
