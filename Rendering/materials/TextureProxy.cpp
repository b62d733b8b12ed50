/*
 * Turns a file name, a tint or another proxy's alpha into a texture the first time resolve is
 * called, and answers the same result from then on. resolve calls build, which takes one route:
 * tinting the parent's grey image, copying the source's alpha, making a small black texture, or
 * loading a file already brought to size. Tinted textures go through the manager's cache, so
 * proxies of the same colour and name can share one. The last grey image is kept process-wide,
 * which spares reading the sheet again for each colour.
 */
#include "Rendering/materials/TextureProxy.h"

#include "Rendering/core/GreyTint.h"
#include "Rendering/materials/ImageReduction.h"

#include "GLV3D/TextureManager.h"
#include "core/StandardOut.h"

#include "V3D/Color3uint8.h"
#include "V3D/GImage.h"
#include "V3D/TextureFormat.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace VNT::Render {

namespace {

constexpr int kTextureLimit = 512;

// The grey image last read for tinting, kept while the same file is tinted
// again. Tinting runs on the drawing thread; the lock only keeps a second
// thread from tearing the pair.
struct GreyImage {
    std::mutex mutex;
    std::string name;
    std::shared_ptr<const V3D::GImage> image;
};

GreyImage& greyImage() {
    static GreyImage* g = new GreyImage;
    return *g;
}

std::shared_ptr<const V3D::GImage> loadGrey(const std::string& name) {
    GreyImage& g = greyImage();
    std::lock_guard<std::mutex> lock(g.mutex);
    // Only the name is compared, so a file changed on disk is not noticed until another file is
    // tinted or forgetGreyImage is called.
    if (!g.image || g.name != name) {
        auto image = std::make_shared<V3D::GImage>(name, imageFormatOf(name));
        image->convertToRGB();
        // Stored only after reading and conversion have succeeded, so an exception there leaves
        // the earlier image and name together.
        g.image = image;
        g.name = name;
    }
    return g.image;
}

V3D::Color3uint8 toBytes(const V3D::Color3& c) {
    auto channel = [](float v) {
        // Clamping first keeps the cast within a byte; 0.5 becomes 127.5 and rounds to 128.
        const float r = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f);
        return static_cast<std::uint8_t>(r);
    };
    return V3D::Color3uint8(channel(c.r), channel(c.g), channel(c.b));
}

std::string formatColour(const char* format, const V3D::Color3& c) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, double(c.r), double(c.g), double(c.b));
    return buffer;
}

}  // namespace

TextureProxy::TextureProxy(V3D::TextureManager* manager, const std::string& name, bool tile)
    : TextureProxyBase(name), manager_(manager), tile_(tile) {}

TextureProxy::TextureProxy(const std::shared_ptr<TextureProxy>& source) : source_(source) {}

std::string TextureProxy::tintKey(const V3D::Color3& colour, const std::string& name) {
    // Colour (1, 0.5, 0) and the name a.png give the key 10.50a.png.
    return formatColour("%g%g%g", colour) + name;
}

void TextureProxy::forgetGreyImage() {
    GreyImage& g = greyImage();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.image.reset();
    g.name.clear();
}

V3D::Vector2 TextureProxy::getSize() const {
    // Asking for the size loads nothing; it is zero until resolve has produced a texture.
    if (!texture_)
        return V3D::Vector2(0, 0);
    return V3D::Vector2(float(texture_->getTexelWidth()), float(texture_->getTexelHeight()));
}

TextureProxyRef TextureProxy::makeShaded(const V3D::Color3& colour, const TextureProxyRef& companion) {
    auto shaded = std::make_shared<TextureProxy>(manager_, std::string(), true);
    // This proxy must be held by a shared_ptr. The reference keeps it alive until the tinted proxy
    // is resolved, which reads only its name, so its own texture need not be loaded.
    shaded->parent_ = std::static_pointer_cast<TextureProxy>(shared_from_this());
    shaded->tint_ = colour;
    shaded->source_ = std::dynamic_pointer_cast<TextureProxy>(companion);
    return shaded;
}

V3D::TextureRef TextureProxy::resolve(V3D::RenderDevice* device) {
    if (resolved_)
        return texture_;
    try {
        build(device);
    } catch (const std::exception& e) {
        texture_.reset();
        StandardOut::singleton()->print(MessageType::Error, "Failed to load texture '%s', %s", name_.c_str(), e.what());
    } catch (...) {
        texture_.reset();
        StandardOut::singleton()->print(MessageType::Error, "Failed to load texture '%s', unknown exception",
                                        name_.c_str());
    }
    // The inputs are not needed after the one build, and holding them would keep other proxies and
    // their textures alive.
    source_.reset();
    parent_.reset();
    // Set after a failure too, so a broken file is reported once and not tried again on later
    // calls.
    resolved_ = true;
    return texture_;
}

void TextureProxy::build(V3D::RenderDevice* device) {
    // Tested before the name, because makeShaded gives its proxies no name and they would
    // otherwise get the black texture below.
    if (parent_) {
        buildTinted();
    } else if (source_) {
        const V3D::TextureRef sourceTexture = source_->resolve(device);
        // An opaque source, or one that failed to load, leaves texture_ null: there is no mask.
        if (sourceTexture && !sourceTexture->isOpaque())
            texture_ = sourceTexture->makeAlphaOnlyCopy();
    } else if (name_.empty()) {
        const std::vector<std::uint8_t> zeros(8 * 8 * 3, 0);
        texture_ =
            V3D::Texture::createFromMemory("Texture", {{zeros.data()}}, V3D::TextureFormat::RGB8(), 8, 8, 1,
                                           V3D::TextureFormat::RGB8(), V3D::Texture::Tile, V3D::Texture::BilinearMipMap,
                                           V3D::Texture::Dimension2D, V3D::Texture::DepthNormal, 2.0f, 1.0f);
    } else {
        buildFile();
    }
}

void TextureProxy::buildTinted() {
    if (!manager_)
        throw std::runtime_error("no texture manager");
    const std::string key = tintKey(tint_, parent_->getName());
    texture_ = manager_->findTexture(key, V3D::Texture::AUTO(), V3D::Texture::Tile, V3D::Texture::BilinearMipMap,
                                     V3D::Texture::Dimension2D, 1.0);
    if (texture_)
        return;
    // A copy, because the kept grey image is shared and tinting writes over the pixels. loadGrey
    // has made it RGB, the three-byte layout tintGreyPixels steps through.
    V3D::GImage image(*loadGrey(parent_->getName()));
    const TintTable table = makeTintTable(toBytes(tint_));
    tintGreyPixels(image.byte(), image.width() * image.height(), table);
    texture_ = V3D::Texture::createFromImage(
        formatColour("Generated bump texture, color = (%3.1f, %3.1f, %3.1f)", tint_), image, V3D::TextureFormat::RGB8(),
        V3D::Texture::Dimension2D, V3D::Texture::Settings::standard());
    // Key and settings repeat those of the findTexture call above, so that a later proxy with the
    // same tint can find this texture.
    manager_->cacheTexture(texture_, key, V3D::Texture::AUTO(), V3D::Texture::Tile, V3D::Texture::BilinearMipMap,
                           V3D::Texture::Dimension2D, 1.0);
}

void TextureProxy::buildFile() {
    // Only cache files at a scale below 1 follow the scale. Others are just held to 512 a side: a
    // 1024 x 1024 a.png is loaded from a.pngscaled.png at 512 x 512.
    const std::string file =
        (isCacheName(name_) && scale_ < 1.0f) ? reduceCached(name_, scale_) : reduceToFit(name_, kTextureLimit, false);
    if (!manager_)
        throw std::runtime_error("no texture manager");
    texture_ =
        manager_->loadTexture(file, V3D::Texture::AUTO(), tile_ ? V3D::Texture::Tile : V3D::Texture::TransparentBorder,
                              V3D::Texture::BilinearMipMap, V3D::Texture::Dimension2D, 1.0);
}

MegaTextureProxy::MegaTextureProxy(V3D::TextureManager* manager, const std::string& name)
    : TextureProxy(manager, name, true) {}

TextureProxyRef MegaTextureProxy::makeShaded(const V3D::Color3&, const TextureProxyRef&) { return nullptr; }

// Uses neither the kept grey image nor the manager's cache, so each atlas proxy reads the file and
// makes a texture of its own.
void MegaTextureProxy::build(V3D::RenderDevice*) {
    V3D::GImage grey(name_, imageFormatOf(name_));
    grey.convertToRGB();
    const V3D::GImage atlas = tintPaletteAtlas(grey, toBytes);
    texture_ = V3D::Texture::createFromImage("MegaTexture", atlas, V3D::TextureFormat::RGB8(),
                                             V3D::Texture::Dimension2D, V3D::Texture::Settings::standard());
}

}  // namespace VNT::Render
