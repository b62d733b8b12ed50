// Text of a bitmap font drawn through the 2D overlay: the font file's glyph
// image becomes an alpha-only texture ("ft" and a process-wide number), and
// strings are measured and laid out as glyph quads in the overlay's pixel
// space (y up). The OpenGL path reads the same files with the same metrics.
#pragma once

#include "Rendering/scenegraph/FontMetrics.h"
#include "V3D/Color4.h"

#include <OgreTexture.h>
#include <OgreVector.h>

#include <memory>
#include <string>

namespace V3D {
class FontFile;
}

namespace Ogre {

class VisualEngine;

class VntFont {
public:
    // Null when the file does not exist or its content is refused (the
    // reason goes to the library's log). The reader's errors for damaged
    // compressed data propagate.
    static std::shared_ptr<VntFont> load(const std::string& filename);

    // A font of read content; makes its texture.
    explicit VntFont(const V3D::FontFile& file);
    ~VntFont();

    // (width, height) in pixels at a size.
    Vector2 get2DStringBounds(const std::string& s, double size, int spacing) const;
    // Draws into the engine's overlay, only the glyphs that fall inside the
    // visible part (with a pixel more for the outline); returns (pen x after
    // the text, cell height), or (0, cell height) when no glyph was drawn.
    Vector2 draw2D(VisualEngine* engine, const std::string& s, const Vector2& position, double size,
                   const V3D::Color4& colour, const V3D::Color4& outline, int xAlign, int yAlign, int spacing,
                   const FontMetrics::Visible& visible = FontMetrics::Visible()) const;

    const FontMetrics& metrics() const { return metrics_; }
    const TexturePtr& texture() const { return texture_; }

private:
    FontMetrics metrics_;
    TexturePtr texture_;
};

}  // namespace Ogre
