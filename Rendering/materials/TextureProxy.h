// The OpenGL texture proxies: a proxy loads its file through the view's
// texture manager, or derives a texture from another proxy: the alpha
// channel of its texture (a reflection mask) or its grey image tinted with
// a colour. The atlas proxy tints one grey image with every palette colour
// side by side.
#pragma once

#include "Rendering/core/TextureProxyBase.h"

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
