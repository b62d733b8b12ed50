/*
 * Turns image files and material levels into Ogre textures and multi-pass materials. Building a
 * material walks its levels, resolves each level's texture proxy, then copies colour, blending and
 * texture into a pass. Resolving runs a virtual build step once, which loads a file, tints a grey
 * image or makes the palette atlas. Textures are shared through Ogre's texture manager by name, so
 * each build looks there before decoding. Process-wide counters name the materials and decide when
 * file and shaded textures trigger a purge. The finished material is held by level 0 and removed
 * with its last copy.
 */
#include "Rendering/scenegraph/SceneMaterial.h"

#include "Rendering/core/GreyTint.h"
#include "Rendering/materials/ImageReduction.h"
#include "Rendering/mesh/Mesh.h"
#include "Rendering/scenegraph/VisualEngine.h"

#include "core/content/ContentProvider.h"

#include "V3D/GImage.h"

#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreString.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace VNT::RenderNew {
namespace {

// Only counts up, so the name of a removed material is not handed out again.
std::int32_t materialCounter = 0;

// Text is dropped when Ogre's log manager does not exist, so logging also works outside the
// engine's lifetime.
void log(const std::string& text) {
    if (auto* manager = Ogre::LogManager::getSingletonPtr())
        manager->logMessage(text, Ogre::LML_NORMAL);
}

// A decoded image as the library's image (rows from the top). The image
// keeps its own copy of the pixels.
Ogre::Image toOgre(const V3D::GImage& image) {
    // Four channels are read as RGBA and any other count as RGB. The BYTE formats name the order
    // in memory, so the bytes can be copied as they are.
    const Ogre::PixelFormat format = image.channels() == 4 ? Ogre::PF_BYTE_RGBA : Ogre::PF_BYTE_RGB;
    Ogre::Image out(format, std::uint32_t(image.width()), std::uint32_t(image.height()));
    std::copy(image.byte(),
              image.byte() + std::size_t(image.width()) * std::size_t(image.height()) * std::size_t(image.channels()),
              out.getData());
    return out;
}

Ogre::TexturePtr makeTexture(const std::string& name, const std::string& group, const Ogre::Image& image) {
    return Ogre::TextureManager::getSingleton().loadImage(name, group, image);
}

}  // namespace

// Doubles from 1 until n is reached: 5 gives 8 and 8 stays 8. The cap at 2^30 stops the shift
// before it overflows an int.
int nextPowerOfTwo(int n) {
    if (n < 2)
        return 2;
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Both sides get the same factor, so the shape is kept up to truncation. With a maximum scale of
// 1, 1024 x 256 takes the factor 0.5 and becomes 512 x 128, while 1024 x 128 stays as it is
// because one side is not above 128.
void limitedTextureSize(int width, int height, float maximumScale, bool antiAliasing, int& outWidth, int& outHeight) {
    outWidth = width;
    outHeight = height;
    if (antiAliasing) {
        outWidth = nextPowerOfTwo(width);
        outHeight = nextPowerOfTwo(height);
    }
    const float scale = std::min({512.0f / float(outWidth), 512.0f / float(outHeight), maximumScale});
    if (outWidth > 128 && outHeight > 128 && scale < 1.0f) {
        outWidth = int(float(outWidth) * scale);
        outHeight = int(float(outHeight) * scale);
    }
}

// Scaling by 256 puts 0.5 exactly on 128; 1.0 would give 256, which the upper limit brings to 255
// before the cast can wrap it to 0. Negative values become 0.
std::uint8_t channelByte(float value) {
    const float v = std::round(std::max(value, 0.0f) * 256.0f);
    return std::uint8_t(std::min(v, 255.0f));
}

namespace {

V3D::Color3uint8 colourBytes(const V3D::Color3& colour) {
    return V3D::Color3uint8(channelByte(colour.r), channelByte(colour.g), channelByte(colour.b));
}

}  // namespace

TextureProxy::TextureProxy(const std::string& fileName) : TextureProxyBase(fileName) {}

// Zero until resolve has made a texture, and still zero after a failed one. Otherwise it is the
// size after any reduction, which can be smaller than the file's.
V3D::Vector2 TextureProxy::getSize() const {
    if (!texture_)
        return V3D::Vector2(0, 0);
    return V3D::Vector2(float(texture_->getWidth()), float(texture_->getHeight()));
}

// Failures end here: an exception from the build is logged and leaves the texture null, so drawing
// goes on untextured. The device is not used and the result is always null.
V3D::TextureRef TextureProxy::resolve(V3D::RenderDevice*) {
    if (!resolved_) {
        // Set before building, so a failed build counts as resolved too and is not repeated on
        // later draws.
        resolved_ = true;
        try {
            build();
        } catch (const std::exception& e) {
            texture_.reset();
            log("VNT failed to load " + name_ + " what(): " + e.what());
        }
        if (!texture_)
            log("VNT texture not loaded in resolve()\n");
        // The sources are needed only while building. Once base_ is gone, build would take the
        // file branch, which resolved_ prevents.
        base_.reset();
        second_.reset();
    }
    return nullptr;
}

// Only records the colour and the sources; the pixels are tinted when the new proxy is resolved.
// This proxy must already be owned by a shared_ptr, or shared_from_this throws.
TextureProxyRef TextureProxy::makeShaded(const V3D::Color3& colour, const TextureProxyRef& companion) {
    auto shaded = std::make_shared<TextureProxy>(std::string());
    shaded->shade_ = colour;
    shaded->base_ = std::static_pointer_cast<TextureProxy>(shared_from_this());
    shaded->second_ = std::dynamic_pointer_cast<TextureProxy>(companion);
    return shaded;
}

void TextureProxy::build() {
    if (base_)
        buildShaded();
    else
        buildFile();
}

void TextureProxy::buildFile() {
    if (name_.empty()) {
        log("filename is empty in resolve()\n");
        return;
    }
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // A texture of this name may already have been made by another proxy; sharing it skips the
    // decoding and does not count towards the purge.
    texture_ = textures.getByName(name_, "General");
    if (texture_)
        return;
    V3D::GImage decoded(name_, Render::imageFormatOf(name_));
    if (decoded.width() <= 0 || decoded.height() <= 0)
        return;
    Ogre::Image image = toOgre(decoded);
    int w = 0, h = 0;
    limitedTextureSize(decoded.width(), decoded.height(), scale_, false, w, h);
    if (w != decoded.width() || h != decoded.height()) {
        image.resize(Ogre::ushort(w), Ogre::ushort(h), Ogre::Image::FILTER_BILINEAR);
        log("Texture resized (limit): (" + std::to_string(decoded.width()) + "," + std::to_string(decoded.height()) +
            ") -> (" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    // The member holds its reference before the usage count below, which may purge unused
    // textures.
    texture_ = makeTexture(name_, "General", image);
    log("create tex=" + texture_->getName());
    logTextureUsage();
}

void TextureProxy::buildShaded() {
    char name[96];
    // The colour is part of the key: (1, 0.5, 0) gives "10.50shadeTex", followed by the base
    // image's name.
    std::snprintf(name, sizeof name, "%g%g%gshadeTex", double(shade_.r), double(shade_.g), double(shade_.b));
    // The base image's name keeps the shades of different images apart.
    const std::string key = std::string(name) + base_->getName();
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    texture_ = textures.getByName(key, "General");
    if (texture_)
        return;
    // Decodes the base's file again instead of reading its texture, so the base need not be
    // resolved and its size limit does not apply here. The tint works on three-byte pixels, hence
    // the conversion first.
    V3D::GImage image(base_->getName(), Render::imageFormatOf(base_->getName()));
    image.convertToRGB();
    const Render::TintTable table = Render::makeTintTable(colourBytes(shade_));
    Render::tintGreyPixels(image.byte(), image.width() * image.height(), table);
    texture_ = makeTexture(key, "General", toOgre(image));
    log("create shadetex=" + key + "\n");
    logTextureUsage();
}

const char* const TextureUsage::keepPattern = "*/content/*";

// The match is case-sensitive. Shaded textures end with their base's name, so shades of content
// images match as well.
bool TextureUsage::keptByPurge(const std::string& name) { return Ogre::StringUtil::match(name, keepPattern, true); }

void logTextureUsage() {
    // One counter for the whole process, so the period spans all proxies.
    static TextureUsage usage;
    if (!usage.count())
        return;
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    const std::size_t before = textures.getMemoryUsage();
    Ogre::VisualEngine::purgeUnusedTextures({TextureUsage::keepPattern});
    const std::size_t after = textures.getMemoryUsage();
    log("Tex usage: " + std::to_string(before) + " => " + std::to_string(after));
}

MegaTextureProxy::MegaTextureProxy(const std::string& fileName) : TextureProxy(fileName) {}

// The atlas already contains the palette's shades, so there is no single shaded proxy to give.
TextureProxyRef MegaTextureProxy::makeShaded(const V3D::Color3&, const TextureProxyRef&) { return nullptr; }

void MegaTextureProxy::build() {
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // The name is fixed, so all proxies of this class share one atlas.
    texture_ = textures.getByName("TextureAtlas", "General");
    if (texture_)
        return;
    V3D::GImage grey(name_, Render::imageFormatOf(name_));
    grey.convertToRGB();
    const V3D::GImage atlas = Render::tintPaletteAtlas(grey, colourBytes);
    Ogre::Image image = toOgre(atlas);
    // Retries at half size while the library refuses the texture: 2048 x 2048 is followed by 1024
    // and 512, then it gives up with no texture. Decoding errors are raised before the loop and
    // reach resolve.
    for (;;) {
        try {
            texture_ = makeTexture("TextureAtlas", "General", image);
            return;
        } catch (const Ogre::Exception&) {
            // A failed load can leave its entry registered, and the next attempt needs the name
            // free.
            if (textures.resourceExists("TextureAtlas", "General"))
                textures.remove("TextureAtlas", "General");
            if (image.getWidth() <= 512 && image.getHeight() <= 512) {
                log("Give up on loading texture TextureAtlas");
                return;
            }
            image.resize(Ogre::ushort(std::max<Ogre::uint32>(1, image.getWidth() / 2)),
                         Ogre::ushort(std::max<Ogre::uint32>(1, image.getHeight() / 2)), Ogre::Image::FILTER_BILINEAR);
            log("Error loading texture. Reduce size to " + std::to_string(image.getWidth()) + "x" +
                std::to_string(image.getHeight()) + " and try again\n");
        }
    }
}

SceneLevel::SceneLevel(const TextureProxyRef& proxy, const V3D::Color3& colour, float specular, float shininess,
                       float reflectance, float transparency)
    : MaterialLevel(proxy, colour, specular, shininess, reflectance, transparency) {}

// The count is that of the outer shared_ptr, which only copies of the level share. The inner
// pointer's count would not do, since Ogre's manager holds a reference too.
SceneLevel::~SceneLevel() {
    // The last copy of level 0 removes the library material.
    if (sceneMaterial && sceneMaterial.use_count() == 1 && *sceneMaterial) {
        // The manager is gone once Ogre has shut down, and then there is nothing left to remove it
        // from.
        if (auto* manager = Ogre::MaterialManager::getSingletonPtr()) {
            const std::string name = (*sceneMaterial)->getName();
            manager->remove((*sceneMaterial)->getHandle());
            log("VNT removed " + name);
        }
    }
}

void SceneLevel::apply(V3D::RenderDevice&) { throw std::logic_error("shouldn't be here"); }

void buildSceneGraphMaterial(Material& material, const MaterialUse& use) {
    if (material.getLevelCount() == 0)
        return;
    char name[16];
    std::snprintf(name, sizeof name, "m%d", materialCounter++);
    Ogre::MaterialPtr scene = Ogre::MaterialManager::getSingleton().create(name, "General");
    Ogre::Technique* technique = scene->getTechnique(0);
    for (int l = 0; l < material.getLevelCount(); ++l) {
        Material::Level& level = *material.getLevel(l);
        // A newly created material comes with one technique holding one pass; level 0 takes that
        // pass and later levels add theirs, so they are drawn in level order.
        Ogre::Pass* pass = l == 0 ? technique->getPass(0) : technique->createPass();
        // Called for its effect: the proxy has to be resolved before sceneTexture() is read below.
        // The null device is fine because resolve ignores it.
        level.getTexture(nullptr);
        const V3D::Color3 c = level.getColor();
        const float transparency = level.getTransparency();
        pass->setDiffuse(c.r, c.g, c.b, 1.0f - transparency);
        pass->setAmbient(c.r, c.g, c.b);
        // A range test on the enum, so it depends on the order of the mesh kinds. These kinds use
        // the level's specular; the others get fixed values.
        if (use.meshKind >= RenderBase::MeshBrick && use.meshKind <= RenderBase::MeshCylinder) {
            const float s = level.getSpecular();
            pass->setSpecular(s, s, s, 1.0f);
            pass->setShininess(use.meshKind == RenderBase::MeshSphere ? 40.0f : 18.0f);
        } else {
            pass->setSpecular(0.75f, 0.75f, 0.75f, 1.0f);
            pass->setShininess(10.0f);
        }
        // The sign flips and the offset grows: a bias of -1 becomes 16. The slope-dependent part
        // stays 0.
        pass->setDepthBias(use.depthBias * -16.0f, 0.0f);
        if (transparency > 0 || use.meshKind == RenderBase::MeshDecal) {
            pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
            // Blended surfaces leave the depth buffer alone, so they do not hide what is drawn
            // behind them later.
            pass->setDepthWriteEnabled(false);
        }
        auto* proxy = dynamic_cast<TextureProxy*>(level.getTextureProxy().get());
        if (proxy && proxy->sceneTexture()) {
            Ogre::TextureUnitState* unit = pass->createTextureUnitState();
            unit->setColourOperation(Ogre::LBO_MODULATE);
            unit->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_LINEAR);
            unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
            unit->setTextureBorderColour(Ogre::ColourValue(c.r, c.g, c.b, 1.0f));
            unit->setTexture(proxy->sceneTexture());
            // Cut-out textures on opaque levels: texels with alpha 0 are rejected and the rest
            // drawn solid with depth. This must follow the blending block above, since it also
            // overrides the blending set for a decal.
            if (transparency <= 0 && proxy->sceneTexture()->hasAlpha() && use.triangleList) {
                pass->setSceneBlending(Ogre::SBT_REPLACE);
                pass->setDepthWriteEnabled(true);
                pass->setAlphaRejectSettings(Ogre::CMPF_GREATER_EQUAL, 1);
            }
        }
    }
    // Reflectance comes from level 0 alone and adds one pass after all the others.
    const float r = material.getLevel(0)->getReflectance();
    if (r > 0) {
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        Ogre::TexturePtr sphere = textures.getByName("skysphmap", "General");
        const std::string file = ContentProvider::assetFile("Sky/skyspheremap.jpg");
        // A failed load is only logged: the pass is still added, without a texture, and the next
        // reflective material tries again.
        if (!sphere) {
            try {
                V3D::GImage decoded(file, Render::imageFormatOf(file));
                sphere = makeTexture("skysphmap", "General", toOgre(decoded));
            } catch (const std::exception& e) {
                log("VNT failed to load " + file + " what(): " + e.what());
            }
        }
        Ogre::Pass* pass = technique->createPass();
        pass->setDiffuse(r, r, r, 0.8f * r);
        pass->setAmbient(r, r, r);
        // Adds the reflection over a dimmed surface: r = 0.5 gives alpha 0.4, so 0.6 of the colour
        // underneath remains.
        pass->setSceneBlending(Ogre::SBF_ONE, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
        if (sphere) {
            Ogre::TextureUnitState* unit = pass->createTextureUnitState();
            unit->setTexture(sphere);
            unit->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_CURVED);
        }
    }
    // Stored last, so an exception on the way leaves level 0 without a half-built material.
    material.getLevel(0)->sceneMaterial = std::make_shared<Ogre::MaterialPtr>(scene);
}

RenderBase::MaterialRef SceneGraphRenderFactory::createMaterial() { return std::make_shared<Material>(); }

// Nothing is loaded yet; the file is read when the proxy is first resolved. The manager and the
// tile flag have no effect here.
TextureProxyRef SceneGraphRenderFactory::createTextureProxy(V3D::TextureManager*, const std::string& name, bool) {
    return std::make_shared<TextureProxy>(name);
}

TextureProxyRef SceneGraphRenderFactory::createMegaTextureProxy(V3D::TextureManager*, const std::string& name) {
    return std::make_shared<MegaTextureProxy>(name);
}

}  // namespace VNT::RenderNew
