// Single-line 2D text drawn from a bitmap font file: 128 glyphs of one
// square cell size in one alpha texture, each with its own advance width.
// Sizes are in pixels of the 2D coordinates that push2D sets up (y down).
#pragma once

#include "GLV3D/FontFile.h"
#include "GLV3D/Texture.h"
#include "V3D/Color4.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace V3D {

class GFont;
class RenderDevice;
typedef std::shared_ptr<GFont> GFontRef;

class GFont {
public:
    // Horizontal alignment: where the text stands relative to x (any other
    // value aligns left).
    enum XAlign { AlignRight = 0, AlignLeft = 1, AlignCenter = 2 };
    // Vertical alignment: where the cells stand relative to y (any other
    // value aligns the cell tops).
    enum YAlign { AlignTop = 0, AlignBaseline = 1, AlignMiddle = 2, AlignBottom = 3 };
    // Any non-zero spacing is monospace.
    enum Spacing { Proportional = 0, Monospace = 1 };

    // The glyph quads of a text: four vertices per quad, each the texture
    // coordinate (s, t) in texels and then the position (x, y), 16 bytes.
    struct Quads {
        std::vector<float> vertices;
        // Pen position after the last character, and the cell height.
        double penEnd = 0;
        double height = 0;
        int count() const { return int(vertices.size() / 16); }
    };

    // The font of a file, with its texture; null when the file does not
    // exist or is refused (the reason goes to the common log). The reader's
    // own errors for damaged compressed data propagate.
    static GFontRef fromFile(const std::string& filename);

    // A font of read content and its texture (null draws nothing visible).
    GFont(const FontFile& file, const TextureRef& texture);

    // Width and height of the text in pixels at a size.
    Vector2 get2DStringBounds(const std::string& text, double size, int spacing = Proportional) const;

    // Draws the text at p, only the glyphs inside the device's viewport
    // (with a pixel more for the outline); returns (the pen position after
    // the last character, the cell height), or (0, cell height) when no
    // glyph was drawn.
    Vector2 draw2D(RenderDevice* rd, const std::string& text, const Vector2& p, double size, const Color4& color,
                   const Color4& outline = Color4(0, 0, 0, 0), int xAlign = AlignLeft, int yAlign = AlignTop,
                   int spacing = Proportional) const;

    // Draw passes of the quads: four offset ones in the outline colour and
    // the text itself when the outline's alpha is above 0.05, else one.
    static int passes(const Color4& outline);
    // Where the first cell's top left goes for a text aligned at p.
    Vector2 alignedOrigin(const std::string& text, const Vector2& p, double size, int xAlign, int yAlign,
                          int spacing) const;
    // The quads of the text with its first cell's top left at `origin`;
    // quads wholly outside `visible` are left out (a huge text costs its
    // length in arithmetic, not in quads). penEnd is that of the whole text.
    Quads layout(const std::string& text, const Vector2& origin, double size, int spacing,
                 const Rect2D& visible = Rect2D(-3.4e38f, -3.4e38f, 3.4e38f, 3.4e38f)) const;

    int charWidth() const { return charWidth_; }
    int charHeight() const { return charHeight_; }
    int baseline() const { return baseline_; }
    int subWidth(int code) const { return subWidth_[code & 127]; }
    const TextureRef& texture() const { return texture_; }

private:
    std::int32_t subWidth_[FontFile::numGlyphs];
    int charWidth_;
    int charHeight_;
    int baseline_;
    int textureWidth_;
    int textureHeight_;
    TextureRef texture_;
};

}  // namespace V3D
