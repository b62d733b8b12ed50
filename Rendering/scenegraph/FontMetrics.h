// Measures and lays out text of a bitmap font in the overlay's pixel space
// (origin bottom-left, y up): 128 glyphs in a 16 x 8 grid of square cells,
// each glyph with its own advance width in texels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {
class FontFile;
}

namespace Ogre {

class FontMetrics {
public:
    enum XAlign { AlignRight = 0, AlignLeft = 1, AlignCenter = 2 };
    enum YAlign { AlignTop = 0, AlignBaseline = 1, AlignMiddle = 2, AlignBottom = 3 };
    // Any non-zero spacing is fixed (every character as wide as 0.85 'M').
    enum Spacing { Proportional = 0, Fixed = 1 };

    // One glyph's quad: corners (x0, y0) bottom-left and (x1, y1) top-right,
    // texture coordinates normalised by the texture's size; vTop belongs to
    // the image's top row of the cell, which lands at y1.
    struct Quad {
        float x0, y0, x1, y1;
        float u0, u1, vTop, vBottom;
    };

    struct Layout {
        std::vector<Quad> quads;
        float xEnd = 0;
        float height = 0;
    };

    FontMetrics() = default;
    explicit FontMetrics(const V3D::FontFile& file);

    // (width, height) of the text at a size in pixels.
    void bounds(const std::string& text, double size, int spacing, float* width, float* height) const;
    // The pen position for a text drawn at (x, y) with the alignments.
    void align(const std::string& text, double size, int xAlign, int yAlign, int spacing, float* x, float* y) const;
    // The part of the overlay that can be seen; a text is laid out only
    // where it is (a huge text costs its length in arithmetic, not in quads).
    struct Visible {
        Visible() : left(-3.4e38f), bottom(-3.4e38f), right(3.4e38f), top(3.4e38f) {}
        float left, bottom, right, top;
    };

    // The quads of the text with the pen starting at (x, y), for a texture
    // of the given size in texels; quads wholly outside `visible` are left
    // out. xEnd is that of the whole text.
    Layout layout(const std::string& text, float x, float y, double size, int spacing, int textureWidth,
                  int textureHeight, const Visible& visible = Visible()) const;

    // Advance of a character byte and the shift of its cell to the left of
    // the pen, in pixels, at a size.
    float advance(unsigned char c, double size, int spacing) const;
    float shift(unsigned char c, double size, int spacing) const;

    std::int32_t widths[128] = {};
    std::int32_t charWidth = 0;
    std::int32_t charHeight = 0;
    std::int32_t baseline = 0;
};

}  // namespace Ogre
