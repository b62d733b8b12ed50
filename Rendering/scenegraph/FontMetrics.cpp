/*
 * Turns a font's cell size and glyph widths into pixel measures and textured quads. A line is 1.5
 * times the size high, and that height divided by the cell height is the factor k that scales
 * texels to pixels. bounds feeds align, which moves the pen; layout then walks the text from a
 * given pen, placing cells with shift and stepping with advance.
 */
#include "Rendering/scenegraph/FontMetrics.h"

#include "GLV3D/FontFile.h"

namespace Ogre {
namespace {

// 'M', whose width every character takes with fixed spacing.
const int widestGlyph = 77;
const double fixedShrink = 0.85;
const int spaceGlyph = 32;

// Folds bytes above 127 onto the 128 glyphs, which keeps table indices in range: 0xC1 becomes 65,
// 'A'.
int glyphOf(unsigned char c) { return c & 0x7F; }

}  // namespace

FontMetrics::FontMetrics(const V3D::FontFile& file)
    : charWidth(file.cellSize()), charHeight(file.cellSize()), baseline(file.baseline) {
    for (int i = 0; i < 128; ++i)
        widths[i] = file.subWidth[i];
}

// At size 32 with 64-texel cells k is 48 / 64 = 0.75; an 'M' of 40 texels then makes the fixed
// advance 40 * 0.75 * 0.85 = 25.5 pixels, for a space too.
float FontMetrics::advance(unsigned char c, double size, int spacing) const {
    const double k = 1.5 * size / charHeight;
    if (spacing != Proportional)
        return float(k * widths[widestGlyph] * fixedShrink);
    return float(k * widths[glyphOf(c)]);
}

// Half the cell's unused width is the shift: a 30-texel glyph in a 64-texel cell at k = 0.75 gives
// 12.75 pixels.
float FontMetrics::shift(unsigned char c, double size, int spacing) const {
    if (spacing != Proportional)
        return 0.0f;
    const double k = 1.5 * size / charHeight;
    return float(k * (charWidth - widths[glyphOf(c)]) / 2.0);
}

void FontMetrics::bounds(const std::string& text, double size, int spacing, float* width, float* height) const {
    *height = float(1.5 * size);
    // Without a cell height there is no scale to divide by; the height is still reported.
    if (charHeight <= 0) {
        *width = 0;
        return;
    }
    const double k = 1.5 * size / charHeight;
    if (spacing != Proportional) {
        *width = float(k * double(text.size()) * widths[widestGlyph] * fixedShrink);
        return;
    }
    double w = 0;
    for (unsigned char c : text)
        w += k * widths[glyphOf(c)];
    *width = float(w);
}

void FontMetrics::align(const std::string& text, double size, int xAlign, int yAlign, int spacing, float* x,
                        float* y) const {
    float width = 0, h = 0;
    bounds(text, size, spacing, &width, &h);
    if (xAlign == AlignRight)
        *x -= width;
    else if (xAlign == AlignCenter)
        *x -= width / 2;
    if (yAlign == AlignTop)
        *y -= h;
    else if (yAlign == AlignBaseline && charHeight > 0)
        *y -= h * float(baseline) / float(charHeight);
    else if (yAlign == AlignMiddle)
        *y -= h / 2;
}

FontMetrics::Layout FontMetrics::layout(const std::string& text, float x, float y, double size, int spacing,
                                        int textureWidth, int textureHeight, const Visible& visible) const {
    Layout out;
    out.height = float(1.5 * size);
    if (charHeight <= 0 || textureWidth <= 0 || textureHeight <= 0) {
        out.xEnd = x;
        return out;
    }
    const double h = 1.5 * size;
    const double k = h / charHeight;
    const double w = k * charWidth;
    double pen = x;
    // A line above or below the visible part shows no glyph at all.
    const bool lineSeen = y + h - k >= visible.bottom && y + k <= visible.top;
    for (unsigned char c : text) {
        const int g = glyphOf(c);
        const double left = pen - shift(c, size, spacing);
        // The inclusive tests keep a glyph that is only partly in view; spaces and skipped glyphs
        // still move the pen.
        if (g != spaceGlyph && lineSeen && left + w >= visible.left && left <= visible.right) {
            const int col = g % 16, row = g / 16;
            const double b = shift(c, size, spacing);
            Quad q;
            q.x0 = float(pen - b);
            q.y0 = float(y + k);
            q.x1 = float(pen - b + w);
            q.y1 = float(y + h - k);
            // 'A' is column 1, row 4: with 64-texel cells in a 1024 x 512 texture, u runs from 64
            // to 127 of 1024 and v from 257 to 318 of 512.
            q.u0 = float(col * charWidth) / float(textureWidth);
            q.u1 = float((col + 1) * charWidth - 1) / float(textureWidth);
            q.vTop = float(row * charHeight + 1) / float(textureHeight);
            q.vBottom = float((row + 1) * charHeight - 2) / float(textureHeight);
            out.quads.push_back(q);
        }
        pen += advance(c, size, spacing);
    }
    out.xEnd = float(pen);
    return out;
}

}  // namespace Ogre
