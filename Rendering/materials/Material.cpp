/*
 * Carries one material level to the render device, together with a mask derived from its texture
 * for reflections. The mask proxy is made with the level but resolved only when
 * getReflectionTexture asks for it, since that needs the device.
 */
#include "Rendering/materials/Material.h"

#include "GLV3D/RenderDevice.h"

namespace VNT::Render {

DeviceLevel::DeviceLevel(const TextureProxyRef& proxy, const V3D::Color3& colour, float specular, float shininess,
                         float reflectance, float transparency)
    : MaterialLevel(proxy, colour, specular, shininess, transparency > 0.0f ? 0.0f : reflectance, transparency) {
    if (proxy) {
        auto source = std::dynamic_pointer_cast<TextureProxy>(proxy);
        mask_ = std::make_shared<TextureProxy>(source);
    }
}

V3D::TextureRef DeviceLevel::getReflectionTexture(V3D::RenderDevice* device) {
    return mask_ ? mask_->resolve(device) : V3D::TextureRef();
}

void DeviceLevel::apply(V3D::RenderDevice& device) {
    const V3D::Color3 colour = getColor();
    // Alpha is fixed at 1; the level's transparency is not passed on here.
    device.setColor(V3D::Color4(colour.r, colour.g, colour.b, 1.0f));
    device.setSpecularCoefficient(getSpecular());
    device.setShininess(getShininess());
    device.setTexture(0, getTexture(&device));
    // Without a proxy the combine mode stays as the device had it. A mode other than Decal or
    // Replace modulates.
    if (const TextureProxyRef proxy = getTextureProxy()) {
        const int mode = proxy->getTextureMode();
        device.setTextureCombineMode(0, mode == TextureProxyBase::Decal     ? V3D::RenderDevice::TEX_DECAL
                                        : mode == TextureProxyBase::Replace ? V3D::RenderDevice::TEX_REPLACE
                                                                            : V3D::RenderDevice::TEX_MODULATE);
    }
}

}  // namespace VNT::Render
