#include "GLV3D/GFont.h"

#include "V3D/BinaryInput.h"
#include "V3D/FileUtil.h"
#include "V3D/Log.h"
#include "V3D/TextureFormat.h"

namespace V3D {

namespace {

// "M", whose width every character takes in monospace.
const int widestGlyph = 77;
const double monospaceShrink = 0.85;

}  // namespace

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
    : charWidth_(file.cellSize()), charHeight_(file.cellSize()), baseline_(file.baseline), texture_(texture) {
    for (int c = 0; c < FontFile::numGlyphs; ++c)
        subWidth_[c] = file.subWidth[c];
}

int GFont::passes(const Color4& outline) { return outline.a > 0.05f ? 5 : 1; }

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
    if (yAlign == AlignBaseline)
        y -= h * baseline_ / charHeight_;
    else if (yAlign == AlignMiddle)
        y -= h / 2;
    else if (yAlign == AlignBottom)
        y -= h;
    return Vector2(float(x), float(y));
}

GFont::Quads GFont::layout(const std::string& text, const Vector2& origin, double size, int spacing) const {
    Quads quads;
    const double h = 1.5 * size;
    const double w = h * charWidth_ / charHeight_;
    const double sx = w / charWidth_, sy = h / charHeight_;
    const int cw = charWidth_, ch = charHeight_;
    const double y = origin.y;
    double pen = origin.x;
    quads.height = h;
    for (char code : text) {
        const int c = static_cast<unsigned char>(code) & 127;
        const double advance =
            spacing != Proportional ? subWidth_[widestGlyph] * monospaceShrink * sx : subWidth_[c] * sx;
        if (c != 32) {
            const int col = c & 15, row = c / 16;
            const double shift = spacing != Proportional ? 0 : (charWidth_ - subWidth_[c]) * sx / 2;
            const double x0 = pen - shift;
            // A cell shows one texel less at the right and skips its top
            // texel row and two bottom rows, where neighbours bleed in.
            const float corners[4][4] = {
                {float(col * cw), float(row * ch + 1), float(x0), float(y + sy)},
                {float(col * cw), float((row + 1) * ch - 2), float(x0), float(y + h - sy)},
                {float((col + 1) * cw - 1), float((row + 1) * ch - 2), float(x0 + w), float(y + h - sy)},
                {float((col + 1) * cw - 1), float(row * ch + 1), float(x0 + w), float(y + sy)},
            };
            for (const auto& corner : corners)
                quads.vertices.insert(quads.vertices.end(), corner, corner + 4);
        }
        pen += advance;
    }
    quads.penEnd = pen;
    return quads;
}

}  // namespace V3D
