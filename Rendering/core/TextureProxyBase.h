// Texture proxies: a texture named long before a render device exists,
// made by the back end on the first resolve and kept. Each back end has its
// own kind; the materials, the adornments and the part caches hold them
// through this interface.
#pragma once

#include "GLV3D/Texture.h"

#include "V3D/Color3.h"
#include "V3D/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace V3D {
class RenderDevice;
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

}  // namespace VNT
