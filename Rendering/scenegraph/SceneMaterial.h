// Materials and texture proxies of the scene-graph path. A material's
// levels become the passes of one library material ("m0", "m1", ...) the
// first time a chunk draws it; texture proxies make library textures from
// image files, grey images shaded with a colour, or the atlas of the grey
// image shaded with every palette colour ("TextureAtlas").
#pragma once

#include "Rendering/core/MaterialLevels.h"
#include "Rendering/core/TextureProxyBase.h"
#include "Rendering/materials/RenderFactory.h"

#include <OgreMaterial.h>
#include <OgreTexture.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VNT::RenderNew {

class TextureProxy : public TextureProxyBase {
public:
    explicit TextureProxy(const std::string& fileName);

    V3D::Vector2 getSize() const override;
    // Makes the library texture on the first call; never retries. The
    // scene reads the texture through sceneTexture().
    V3D::TextureRef resolve(V3D::RenderDevice* device) override;
    TextureProxyRef makeShaded(const V3D::Color3& colour, const TextureProxyRef& companion) override;
    V3D::TextureRef getCachedTexture() const override { return nullptr; }

    const Ogre::TexturePtr& sceneTexture() const { return texture_; }
    bool isResolved() const { return resolved_; }

protected:
    virtual void build();

    Ogre::TexturePtr texture_;
    bool resolved_ = false;
    std::shared_ptr<TextureProxy> base_;
    TextureProxyRef second_;
    V3D::Color3 shade_;

private:
    void buildFile();
    void buildShaded();
};

// One grey image shaded with every palette colour side by side (always 32
// columns, zero beyond the palette).
class MegaTextureProxy : public TextureProxy {
public:
    explicit MegaTextureProxy(const std::string& fileName);
    TextureProxyRef makeShaded(const V3D::Color3& colour, const TextureProxyRef& companion) override;

protected:
    void build() override;
};

// A level drawn by the library: level 0 carries the library material built
// from all the levels.
class SceneLevel : public RenderBase::MaterialLevel {
public:
    SceneLevel() = default;
    SceneLevel(const TextureProxyRef& proxy, const V3D::Color3& colour, float specular, float shininess,
               float reflectance, float transparency);
    ~SceneLevel() override;
    SceneLevel(const SceneLevel& other) = default;
    SceneLevel& operator=(const SceneLevel& other) = default;

    V3D::TextureRef getReflectionTexture(V3D::RenderDevice*) override { return nullptr; }
    // Levels of this path are drawn by the library: throws.
    void apply(V3D::RenderDevice& device) override;

    // Set on level 0 once built; removed with the last copy of it.
    std::shared_ptr<Ogre::MaterialPtr> sceneMaterial;
};

class Material : public RenderBase::LevelList<SceneLevel> {
public:
    using Level = SceneLevel;
};

// What a chunk's material is drawn on: the mesh kind, the chunk's depth
// offset and whether the chosen mesh level is a triangle list.
struct MaterialUse {
    std::int32_t meshKind = 0;
    float depthBias = 0;
    bool triangleList = false;
};

// Builds the library material of the material's levels (one pass each,
// plus a reflection pass when level 0 reflects) and keeps it on level 0.
void buildSceneGraphMaterial(Material& material, const MaterialUse& use);

class SceneGraphRenderFactory : public RenderBase::RenderFactory {
public:
    RenderBase::MaterialRef createMaterial() override;
    TextureProxyRef createTextureProxy(V3D::TextureManager* manager, const std::string& name, bool tile) override;
    TextureProxyRef createMegaTextureProxy(V3D::TextureManager* manager, const std::string& name) override;
};

// Counts the textures made: every 32nd one purges the textures nothing
// draws any more (names from the content folder stay), logging the texture
// memory before and after.
class TextureUsage {
public:
    static constexpr std::uint64_t purgePeriod = 32;
    // Textures whose name matches this pattern survive a purge.
    static const char* const keepPattern;

    // Counts one texture; true when this one is due to purge.
    bool count() { return ++made_ % purgePeriod == 0; }
    static bool keptByPurge(const std::string& name);

private:
    std::uint64_t made_ = 0;
};

// Counts a texture just made with the process-wide counter and purges when
// due ("Tex usage: " + bytes before + " => " + bytes after).
void logTextureUsage();

// The smallest power of two not below n (2 below 2).
int nextPowerOfTwo(int n);
// The size a loaded image is given: with anti-aliasing, powers of two;
// then, above 128 on both sides, at most 512 (and the proxy's scale).
void limitedTextureSize(int width, int height, float maximumScale, bool antiAliasing, int& outWidth, int& outHeight);
// A colour channel as a byte: x 256, rounded, at most 255.
std::uint8_t channelByte(float value);

}  // namespace VNT::RenderNew
