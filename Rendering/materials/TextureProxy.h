// Texture proxies: a texture named long before a render device exists,
// made on the first resolve and kept. The OpenGL proxy loads files through
// the view's texture manager, or derives a texture from another proxy: the
// alpha channel of its texture (a reflection mask) or its grey image tinted
// with a colour. The atlas proxy tints one grey image with every palette
// colour side by side.
#pragma once

#include "GLV3D/Texture.h"

#include "V3D/Color3.h"
#include "V3D/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace V3D {
class RenderDevice;
class TextureManager;
}  // namespace V3D

namespace VNT {

class TextureProxyBase;
using TextureProxyRef = std::shared_ptr<TextureProxyBase>;

class TextureProxyBase : public std::enable_shared_from_this<TextureProxyBase> {
public:
    // How the texture combines with the level colour.
    enum TextureMode : std::int32_t { Decal = 0, Modulate = 1, Replace = 2 };

    virtual ~TextureProxyBase() = default;
    virtual void setTextureMode(int mode) { textureMode_ = mode; }
    virtual int getTextureMode() const { return textureMode_; }
    // Below 1, content-cache files are loaded reduced.
    virtual void setScale(float scale) { scale_ = scale; }
    virtual float getScale() const { return scale_; }
    // The resolved texture's size; (0, 0) before resolution or without one.
    virtual V3D::Vector2 getSize() const = 0;
    // Makes the texture on the first call; the texture (possibly null).
    virtual V3D::TextureRef resolve(V3D::RenderDevice* device) = 0;
    // A proxy of this one's image tinted with the colour; null when the
    // kind of proxy cannot make one.
    virtual TextureProxyRef makeShaded(const V3D::Color3& colour, const TextureProxyRef& companion) = 0;
    virtual V3D::TextureRef getCachedTexture() const = 0;

    const std::string& getName() const { return name_; }

protected:
    TextureProxyBase() = default;
    explicit TextureProxyBase(std::string name) : name_(std::move(name)) {}

    std::string name_;
    int textureMode_ = Modulate;
    float scale_ = 1.0f;
};

namespace Render {

class TextureProxy : public TextureProxyBase {
public:
    // A file proxy; tile picks repeating textures over a transparent border.
    TextureProxy(V3D::TextureManager* manager, const std::string& name, bool tile);
    // A mask proxy: the alpha channel of the source's texture.
    explicit TextureProxy(const std::shared_ptr<TextureProxy>& source);

    V3D::Vector2 getSize() const override;
    V3D::TextureRef resolve(V3D::RenderDevice* device) override;
    TextureProxyRef makeShaded(const V3D::Color3& colour, const TextureProxyRef& companion) override;
    V3D::TextureRef getCachedTexture() const override { return texture_; }

    bool isResolved() const { return resolved_; }
    bool isTiled() const { return tile_; }
    V3D::TextureManager* getTextureManager() const { return manager_; }

    // The cache key of a tinted texture: "%g%g%g%s" of the colour and name.
    static std::string tintKey(const V3D::Color3& colour, const std::string& name);
    // Forgets the process-wide grey image kept for tinting.
    static void forgetGreyImage();

protected:
    // Runs once; exceptions are the caller's to report.
    virtual void build(V3D::RenderDevice* device);

    V3D::TextureRef texture_;
    bool resolved_ = false;
    V3D::TextureManager* manager_ = nullptr;
    bool tile_ = false;
    std::shared_ptr<TextureProxy> source_;
    std::shared_ptr<TextureProxy> parent_;
    V3D::Color3 tint_;

private:
    void buildTinted();
    void buildFile();
};

class MegaTextureProxy : public TextureProxy {
public:
    MegaTextureProxy(V3D::TextureManager* manager, const std::string& name);
    // The atlas is not tinted again.
    TextureProxyRef makeShaded(const V3D::Color3& colour, const TextureProxyRef& companion) override;

protected:
    void build(V3D::RenderDevice* device) override;
};

}  // namespace Render
}  // namespace VNT
