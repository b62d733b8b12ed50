/*
 * Loads a bitmap font into a texture and draws lines of text with it as textured quads. draw2D
 * first turns the alignment into a top-left origin, then layout() makes the quads for the glyphs
 * the viewport can show, and these are drawn once, or five times with an outline. Measuring,
 * aligning and layout share one scale, a line height of 1.5 times the size, and must use the same
 * advance per character, or aligned text would drift from its anchor.
 */
#include "GLV3D/GFont.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLFunctions.h"
#include "GLV3D/RenderDevice.h"
#include "V3D/BinaryInput.h"
#include "V3D/FileUtil.h"
#include "V3D/Log.h"
#include "V3D/TextureFormat.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

namespace V3D {

namespace {

// "M", whose width every character takes in monospace.
const int widestGlyph = 77;
const double monospaceShrink = 0.85;

}  // namespace

// Answers null both for a missing file and for one that FontFile refuses; the second case is also
// logged.
GFontRef GFont::fromFile(const std::string& filename) {
    if (!fileExists(filename))
        return nullptr;
    BinaryInput in(filename, 1, true);
    FontFile file;
    if (!file.read(in)) {
        Log::common()->printf("Font \"%s\" refused: %s\n", filename.c_str(), file.error.c_str());
        return nullptr;
    }
    const std::uint8_t* bytes = file.texels.data();
    TextureRef texture = Texture::createFromFaces(
        filename, {bytes}, TextureFormat::A8(), file.textureWidth(), file.textureHeight(), 1, TextureFormat::A8(),
        Texture::Clamp, Texture::TrilinearMipMap, Texture::Dimension2D, Texture::DepthNormal, 1.0f, 1.0f);
    return std::make_shared<GFont>(file, texture);
}

GFont::GFont(const FontFile& file, const TextureRef& texture)
    : charWidth_(file.cellSize()),
      charHeight_(file.cellSize()),
      baseline_(file.baseline),
      textureWidth_(file.textureWidth()),
      textureHeight_(file.textureHeight()),
      texture_(texture) {
    for (int c = 0; c < FontFile::numGlyphs; ++c)
        subWidth_[c] = file.subWidth[c];
}

// Four shifted copies and the text itself make five; an outline with alpha of 0.05 or less is not
// drawn.
int GFont::passes(const Color4& outline) { return outline.a > 0.05f ? 5 : 1; }

// At size 12 the line height is 18, so with cells 36 high a glyph 20 wide adds 10. In monospace
// each character counts as 0.85 of the width of "M" instead.
Vector2 GFont::get2DStringBounds(const std::string& text, double size, int spacing) const {
    const double h = 1.5 * size;
    if (spacing != Proportional)
        return Vector2(float(subWidth_[widestGlyph] * double(text.size()) * h / charHeight_ * monospaceShrink),
                       float(h));
    double width = 0;
    for (char c : text)
        width += subWidth_[static_cast<unsigned char>(c) & 127] * h / charHeight_;
    return Vector2(float(width), float(h));
}

Vector2 GFont::alignedOrigin(const std::string& text, const Vector2& p, double size, int xAlign, int yAlign,
                             int spacing) const {
    const double h = 1.5 * size;
    double x = p.x, y = p.y;
    if (xAlign == AlignRight)
        x -= get2DStringBounds(text, size, spacing).x;
    else if (xAlign == AlignCenter)
        x -= get2DStringBounds(text, size, spacing).x / 2;
    // The baseline is measured in texels from the top of the cell, so it is scaled to the line
    // height before it is taken off.
    if (yAlign == AlignBaseline)
        y -= h * baseline_ / charHeight_;
    else if (yAlign == AlignMiddle)
        y -= h / 2;
    else if (yAlign == AlignBottom)
        y -= h;
    return Vector2(float(x), float(y));
}

GFont::Quads GFont::layout(const std::string& text, const Vector2& origin, double size, int spacing,
                           const Rect2D& visible) const {
    Quads quads;
    const double h = 1.5 * size;
    const double w = h * charWidth_ / charHeight_;
    const double sx = w / charWidth_, sy = h / charHeight_;
    const int cw = charWidth_, ch = charHeight_;
    const double y = origin.y;
    double pen = origin.x;
    quads.height = h;
    // A line above or below the visible part shows no glyph at all.
    const bool lineSeen = y + h >= visible.y0 && y <= visible.y1;
    for (char code : text) {
        // Masking keeps the index within the 128 glyphs; a byte above 127 shows the glyph of its
        // low seven bits, so 193 shows as 65, "A".
        const int c = static_cast<unsigned char>(code) & 127;
        const double advance =
            spacing != Proportional ? subWidth_[widestGlyph] * monospaceShrink * sx : subWidth_[c] * sx;
        // Glyphs are centred in their cells, so half the spare width is taken off to start the ink
        // at the pen. With a 32-wide cell, a glyph 20 wide and a scale of 0.5, the quad is 16
        // wide, starts 3 before the pen and advances it by 10, so neighbouring quads overlap.
        const double shift = spacing != Proportional ? 0 : (charWidth_ - subWidth_[c]) * sx / 2;
        const double x0 = pen - shift;
        // A space or an unseen glyph gets no quad but still moves the pen, so the rest of the line
        // and penEnd do not depend on what is visible.
        if (c != 32 && lineSeen && x0 + w >= visible.x0 && x0 <= visible.x1) {
            // Sixteen glyphs to a row: "A", 65, is in column 1 of row 4.
            const int col = c & 15, row = c / 16;
            // A cell shows one texel less at the right and skips its top
            // texel row and two bottom rows, where neighbours bleed in.
            const float corners[4][4] = {
                {float(col * cw), float(row * ch + 1), float(x0), float(y + sy)},
                {float(col * cw), float((row + 1) * ch - 2), float(x0), float(y + h - sy)},
                {float((col + 1) * cw - 1), float((row + 1) * ch - 2), float(x0 + w), float(y + h - sy)},
                {float((col + 1) * cw - 1), float(row * ch + 1), float(x0 + w), float(y + sy)},
            };
            // Each vertex is four floats, u and v in texels and then x and y; the array pointers
            // in draw2D rely on this order.
            for (const auto& corner : corners)
                quads.vertices.insert(quads.vertices.end(), corner, corner + 4);
        }
        pen += advance;
    }
    quads.penEnd = pen;
    return quads;
}

// The x of the result is where the pen ended, with the origin included, not the width of the text.
// When no quad is laid out it is 0.
Vector2 GFont::draw2D(RenderDevice* rd, const std::string& text, const Vector2& p, double size, const Color4& color,
                      const Color4& outline, int xAlign, int yAlign, int spacing) const {
    const Vector2 origin = alignedOrigin(text, p, size, xAlign, yAlign, spacing);
    const GLFunctions& gl = GLFunctions::current();

    rd->pushState();
    rd->disableLighting();
    // Texture coordinates are given in texels.
    const float toTexels[16] = {
        1.0f / float(textureWidth_), 0, 0, 0, 0, 1.0f / float(textureHeight_), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rd->setTextureMatrix(0, toTexels);
    rd->setTexture(0, texture_);
    rd->setTextureCombineMode(0, RenderDevice::TEX_MODULATE);
    rd->setBlendFunc(RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA, RenderDevice::BLENDEQ_ADD);
    rd->setAlphaTest(RenderDevice::ALPHA_GEQUAL, 1.0 / 255.0);
    // glTexCoordPointer acts on the client's active texture unit, so unit 0, which holds the font,
    // has to be selected first.
    if (GLCaps::supports_GL_ARB_multitexture() && gl.glActiveTextureARB) {
        gl.glActiveTextureARB(GL_TEXTURE0_ARB);
        if (gl.glClientActiveTextureARB)
            gl.glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    // Scales red, green and blue of both colours but not alpha, so blending is unaffected.
    const float b = float(rd->inverseBrightness());

    // Only what the viewport shows is laid out; the outline reaches a pixel
    // further.
    const Rect2D& view = rd->getViewport();
    const Quads quads =
        layout(text, origin, size, spacing, Rect2D(-1.0f, -1.0f, view.x1 - view.x0 + 1.0f, view.y1 - view.y0 + 1.0f));
    if (quads.count() == 0) {
        // The early way out has to balance the pushState above as well.
        rd->popState();
        return Vector2(0, float(quads.height));
    }

    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Both pointers reach into quads.vertices with a stride of 16 bytes, one vertex, so the vector
    // must stay unchanged until the last draw.
    gl.glTexCoordPointer(2, GL_FLOAT, 16, quads.vertices.data());
    gl.glVertexPointer(2, GL_FLOAT, 16, quads.vertices.data() + 2);
    const int vertices = 4 * quads.count();
    const auto drawQuads = [&]() {
        gl.glDrawArrays(GL_QUADS, 0, vertices);
        rd->countTriangles(RenderDevice::QUADS, vertices);
    };
    // The outline is drawn before the text, which then covers its middle.
    if (passes(outline) > 1) {
        rd->setColor(Color4(outline.r * b, outline.g * b, outline.b * b, outline.a));
        const float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (const auto& offset : offsets) {
            gl.glTranslatef(offset[0], offset[1], 0);
            drawQuads();
            // Undoes the shift, so the offsets do not add up and the text itself lands unshifted.
            gl.glTranslatef(-offset[0], -offset[1], 0);
        }
    }
    rd->setColor(Color4(color.r * b, color.g * b, color.b * b, color.a));
    drawQuads();
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    rd->popState();
    return Vector2(float(quads.penEnd), float(quads.height));
}

}  // namespace V3D
