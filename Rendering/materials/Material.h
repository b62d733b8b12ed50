// The materials of the OpenGL back end: levels drawn through the render
// device, each textured level with a reflection mask of its texture's
// alpha. What a material and its levels are is in the core
// (MaterialLevels.h); this adds only the device calls.
#pragma once

#include "Rendering/core/MaterialLevels.h"
#include "Rendering/materials/TextureProxy.h"

#include "GLV3D/Texture.h"

#include "V3D/Color3.h"

namespace V3D {
class RenderDevice;
}

namespace VNT::Render {

class DeviceLevel : public RenderBase::MaterialLevel {
public:
    // An empty level: white, every factor 0, no proxies.
    DeviceLevel() = default;
    // A drawn level; a transparent level reflects nothing. A proxy gets
    // a reflection mask proxy of its alpha (without source, giving no
    // texture, for proxies of other back ends).
    DeviceLevel(const TextureProxyRef& proxy, const V3D::Color3& colour, float specular, float shininess,
                float reflectance, float transparency);

    V3D::TextureRef getReflectionTexture(V3D::RenderDevice* device) override;
    // Colour, specular, shininess and texture unit 0 of the device.
    void apply(V3D::RenderDevice& device) override;

    const TextureProxyRef& getReflectionMaskProxy() const { return mask_; }

private:
    TextureProxyRef mask_;
};

class Material : public RenderBase::LevelList<DeviceLevel> {
public:
    using Level = DeviceLevel;
};

}  // namespace VNT::Render
