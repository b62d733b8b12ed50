/*
 * Turns a font's glyph image into one alpha texture and draws strings from it as textured
 * rectangles on the overlay. Loading passes the content it has read to the constructor, which
 * makes the metrics and the texture together. Drawing aligns the text, lays it out as quads for
 * the visible part, and hands the same quads to the overlay up to five times, the outline before
 * the text.
 */
#include "Rendering/scenegraph/VntFont.h"

#include "GLV3D/FontFile.h"
#include "Rendering/scenegraph/TwoDManager.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "V3D/BinaryInput.h"
#include "V3D/FileUtil.h"

#include <OgreDataStream.h>
#include <OgreLogManager.h>
#include <OgreTextureManager.h>

#include <cstdio>

namespace Ogre {
namespace {

// Numbers font textures: "ft0" is the first font's.
int fontTextureCounter = 0;

}  // namespace

std::shared_ptr<VntFont> VntFont::load(const std::string& filename) {
    if (!V3D::fileExists(filename))
        return nullptr;
    V3D::BinaryInput in(filename, 1, true);
    V3D::FontFile file;
    if (!file.read(in)) {
        LogManager::getSingleton().logMessage("VNT font " + filename + " refused: " + file.error);
        return nullptr;
    }
    return std::make_shared<VntFont>(file);
}

VntFont::VntFont(const V3D::FontFile& file) : metrics_(file) {
    char name[8];
    // The texture manager refuses a name its group already has, so each font takes the next
    // number.
    std::snprintf(name, sizeof name, "ft%d", fontTextureCounter++);
    texture_ = TextureManager::getSingleton().create(name, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // The reader checked that the image fills textureWidth x textureHeight.
    DataStreamPtr stream(new MemoryDataStream(const_cast<std::uint8_t*>(file.texels.data()), file.texels.size()));
    // The stream borrows the texels without freeing them, and they are read during this call, so
    // the texture does not need file afterwards.
    texture_->loadRawData(stream, ushort(file.textureWidth()), ushort(file.textureHeight()), PF_A8);
}

VntFont::~VntFont() = default;

Vector2 VntFont::get2DStringBounds(const std::string& s, double size, int spacing) const {
    float w = 0, h = 0;
    metrics_.bounds(s, size, spacing, &w, &h);
    return Vector2(w, h);
}

Vector2 VntFont::draw2D(VisualEngine* engine, const std::string& s, const Vector2& position, double size,
                        const V3D::Color4& colour, const V3D::Color4& outline, int xAlign, int yAlign, int spacing,
                        const FontMetrics::Visible& visible) const {
    float x = position.x, y = position.y;
    // Changes x and y in place, so the layout below starts from the aligned point.
    metrics_.align(s, size, xAlign, yAlign, spacing, &x, &y);
    // The outline passes reach one pixel further.
    FontMetrics::Visible reach = visible;
    reach.left -= 1;
    reach.bottom -= 1;
    reach.right += 1;
    reach.top += 1;
    const FontMetrics::Layout layout =
        metrics_.layout(s, x, y, size, spacing, int(texture_->getWidth()), int(texture_->getHeight()), reach);
    if (layout.quads.empty())
        return Vector2(0, layout.height);
    TwoDManager* overlay = engine->twoDManager;
    auto pass = [&](const V3D::Color4& c, float dx, float dy) {
        const ColourValue cv(c.r, c.g, c.b, c.a);
        for (const FontMetrics::Quad& q : layout.quads)
            overlay->addTexturedRect(texture_->getName(), &cv, q.x0 + dx, q.y0 + dy, q.x1 + dx, q.y1 + dy, q.u0,
                                     q.vBottom, q.u1, q.vTop);
    };
    // At an alpha of 0.05 or less the four outline passes are skipped. Otherwise a quad at (10,
    // 20) is first added at (9, 19), (11, 19), (9, 21) and (11, 21), so ten glyphs cost fifty
    // rectangles instead of ten.
    if (outline.a > 0.05f) {
        pass(outline, -1, -1);
        pass(outline, 1, -1);
        pass(outline, -1, 1);
        pass(outline, 1, 1);
    }
    pass(colour, 0, 0);
    return Vector2(layout.xEnd, layout.height);
}

}  // namespace Ogre
