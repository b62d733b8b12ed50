#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/GFont.h"

#include "V3D/Log.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using V3D::Color4;
using V3D::FontFile;
using V3D::GFont;
using V3D::Vector2;

// Cells of 16 texels; the space advances 5, "A" 10, "M" 12, every other
// glyph 8; the baseline is 12 texels down.
GFont font(int baseline = 12) {
    FontFile file;
    file.bitmapWidth = 256;
    for (std::uint16_t& w : file.subWidth)
        w = 8;
    file.subWidth[int(' ')] = 5;
    file.subWidth[int('A')] = 10;
    file.subWidth[int('M')] = 12;
    file.baseline = std::uint16_t(baseline);
    return GFont(file, nullptr);
}

// At size 16/1.5 a cell is 16 pixels and a texel one pixel.
const double oneToOne = 16.0 / 1.5;

TEST(GFont, SpacesDrawNothingButAdvance) {
    const GFont f = font();
    for (const std::string& text : {std::string("   "), std::string("\xA0 \xA0")}) {
        const GFont::Quads quads = f.layout(text, Vector2(100, 50), oneToOne, GFont::Proportional);
        EXPECT_EQ(0, quads.count());
        EXPECT_DOUBLE_EQ(115, quads.penEnd);
        EXPECT_FLOAT_EQ(15, f.get2DStringBounds(text, oneToOne).x);
        EXPECT_FLOAT_EQ(16, f.get2DStringBounds(text, oneToOne).y);
    }
}

TEST(GFont, GlyphQuadsSkipTheCellsEdgesAndCentreOnTheAdvance) {
    const GFont f = font();
    // Byte 160 is a space: "A", space, "A" at twice the texel size.
    const GFont::Quads quads = f.layout("A\xA0"
                                        "A",
                                        Vector2(10, 20), 2 * oneToOne, GFont::Proportional);
    ASSERT_EQ(2, quads.count());
    // "A" is glyph 65: column 1, row 4; the quad shows texels s 16..31 and
    // t 65..78. It is shifted left by (16 - 10) / 2 texels, 6 pixels.
    const float first[16] = {16, 65, 4, 22, 16, 78, 4, 50, 31, 78, 36, 50, 31, 65, 36, 22};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(first[i], quads.vertices[std::size_t(i)]) << i;
    // The second "A" starts (10 + 5) texels, 30 pixels, further.
    EXPECT_FLOAT_EQ(4 + 30, quads.vertices[16 + 2]);
    EXPECT_DOUBLE_EQ(10 + 2 * (10 + 5 + 10), quads.penEnd);
    EXPECT_DOUBLE_EQ(32, quads.height);
}

// A text of a mebibyte is laid out only where it can be seen: the quads of
// the visible part, the pen end of the whole text; a line out of sight
// gives none.
TEST(GFont, OnlyTheVisiblePartOfAHugeTextIsLaidOut) {
    const GFont f = font();
    const std::string text(1 << 20, 'A');
    const V3D::Rect2D window(0, 0, 100, 100);
    const struct {
        float x, y;
        int quads;
    } cases[] = {
        // Advance 10, quad 16 wide starting 3 left of the pen: the glyphs
        // whose quads touch 0..100.
        {0, 50, 11},
        {-1000, 50, 12},  // begun far to the left, between two glyphs
        {0, 200, 0},      // below the viewport
        {200, 50, 0},     // right of it
    };
    for (const auto& c : cases) {
        const GFont::Quads quads = f.layout(text, Vector2(c.x, c.y), oneToOne, GFont::Proportional, window);
        EXPECT_EQ(quads.count(), c.quads) << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(quads.penEnd, c.x + 10.0 * double(text.size())) << c.x << ", " << c.y;
    }
}

TEST(GFont, MonospaceUsesTheWidthOfMForEveryCharacter) {
    const GFont f = font();
    const std::string text = "A M";
    EXPECT_FLOAT_EQ(float(12 * 3 * 0.85), f.get2DStringBounds(text, oneToOne, GFont::Monospace).x);
    EXPECT_FLOAT_EQ(27, f.get2DStringBounds(text, oneToOne, GFont::Proportional).x);
    const GFont::Quads quads = f.layout(text, Vector2(0, 0), oneToOne, GFont::Monospace);
    ASSERT_EQ(2, quads.count());
    // No centring shift in monospace: the "M" starts two advances in.
    EXPECT_FLOAT_EQ(0, quads.vertices[2]);
    EXPECT_FLOAT_EQ(float(2 * 12 * 0.85), quads.vertices[16 + 2]);
}

TEST(GFont, Alignment) {
    struct Case {
        const char* name;
        int baseline, xAlign, yAlign;
        Vector2 origin;
    };
    // "AM" is 22 pixels wide and 16 high, aligned at (100, 50).
    const Case cases[] = {
        {"left top", 12, GFont::AlignLeft, GFont::AlignTop, Vector2(100, 50)},
        {"right", 12, GFont::AlignRight, GFont::AlignTop, Vector2(78, 50)},
        {"centre", 12, GFont::AlignCenter, GFont::AlignTop, Vector2(89, 50)},
        {"other values", 12, 7, 9, Vector2(100, 50)},
        {"baseline", 12, GFont::AlignLeft, GFont::AlignBaseline, Vector2(100, 38)},
        {"middle", 12, GFont::AlignLeft, GFont::AlignMiddle, Vector2(100, 42)},
        {"bottom", 12, GFont::AlignLeft, GFont::AlignBottom, Vector2(100, 34)},
        // A baseline at the cell's bottom puts the whole text above y.
        {"baseline at the bottom", 16, GFont::AlignLeft, GFont::AlignBaseline, Vector2(100, 34)},
    };
    for (const Case& c : cases) {
        const Vector2 o =
            font(c.baseline).alignedOrigin("AM", Vector2(100, 50), oneToOne, c.xAlign, c.yAlign, GFont::Proportional);
        EXPECT_FLOAT_EQ(c.origin.x, o.x) << c.name;
        EXPECT_FLOAT_EQ(c.origin.y, o.y) << c.name;
    }
}

TEST(GFont, AnOutlineNeedsAlphaAboveFivePercent) {
    EXPECT_EQ(1, GFont::passes(Color4(1, 1, 1, 0)));
    EXPECT_EQ(1, GFont::passes(Color4(1, 1, 1, 0.05f)));
    EXPECT_EQ(5, GFont::passes(Color4(0, 0, 0, 0.06f)));
    EXPECT_EQ(5, GFont::passes(Color4(0, 0, 0, 1)));
}

}  // namespace

namespace {

TEST(GFont, DrawingSendsOneArrayDrawPerPass) {
    struct Case {
        const char* name;
        std::string text;
        float outlineAlpha;
        int draws;
    };
    const Case cases[] = {
        {"text", "A M", 0, 1},
        {"outlined", "A M", 0.5f, 5},
        {"faint outline", "A M", 0.05f, 1},
        {"spaces", "  \xA0", 1, 0},
    };
    for (const Case& c : cases) {
        testing_gl::HeadlessDevice h;
        const GFont f = font();
        const Vector2 end = f.draw2D(&h.device, c.text, Vector2(10, 20), oneToOne, Color4(1, 0.5f, 0, 1),
                                     Color4(0, 0, 0, c.outlineAlpha));
        SCOPED_TRACE(std::string(c.name) + "\n" + h.recorder->text());
        EXPECT_EQ(c.draws, h.recorder->count("glDrawArrays")) << c.name;
        if (c.draws) {
            EXPECT_EQ(c.draws, h.recorder->count("glDrawArrays", {GL_QUADS, 0, 8})) << c.name;
            EXPECT_FLOAT_EQ(10 + 27, end.x) << c.name;
            // The text colour comes last, after the outline passes.
            EXPECT_EQ(1, h.recorder->count("glColor4fv", {1, 0.5f, 0, 1})) << c.name;
            // Each outline pass moves by a pixel and back.
            EXPECT_EQ(c.draws > 1 ? 8 : 0, h.recorder->count("glTranslatef")) << c.name;
        } else {
            EXPECT_EQ(0, end.x) << c.name;
        }
        EXPECT_FLOAT_EQ(16, end.y) << c.name;
        EXPECT_EQ(0, h.device.stateStackDepth()) << c.name;
        EXPECT_EQ(c.draws * 4, h.device.getTriangleCount()) << c.name;
    }
}

}  // namespace

namespace {

// A font file of the content bytes: tag, widths, baseline, W and texels.
void writeFontFile(const std::string& path, int width, std::size_t texels) {
    std::vector<std::uint8_t> content(FontFile::headerBytes + texels, 0);
    content[262] = std::uint8_t(width & 0xff);
    content[263] = std::uint8_t(width >> 8);
    uLongf packed = compressBound(uLong(content.size()));
    std::vector<std::uint8_t> block(4 + packed);
    ASSERT_EQ(Z_OK, compress(block.data() + 4, &packed, content.data(), uLong(content.size())));
    block.resize(4 + packed);
    for (int i = 0; i < 4; ++i)
        block[std::size_t(i)] = std::uint8_t(content.size() >> (8 * i));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
}

TEST(GFont, MissingAndDamagedFilesGiveNoFont) {
    EXPECT_EQ(nullptr, GFont::fromFile(testing::TempDir() + "no-such-font.fnt"));
    struct Case {
        const char* name;
        int width;
        std::size_t texels;
    };
    const Case cases[] = {{"narrow", 15, 128}, {"bitmap too large", 512, 1000}};
    for (const Case& c : cases) {
        const std::string path = testing::TempDir() + "damaged-" + std::to_string(c.width) + ".fnt";
        writeFontFile(path, c.width, c.texels);
        EXPECT_EQ(nullptr, GFont::fromFile(path)) << c.name;
        std::ifstream log(V3D::Log::common()->getFilename());
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_NE(std::string::npos, text.str().find("Font \"" + path + "\" refused")) << c.name;
        std::remove(path.c_str());
    }
}

}  // namespace
