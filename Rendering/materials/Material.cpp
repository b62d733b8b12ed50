#include "Rendering/materials/Material.h"

#include "GLV3D/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace VNT::RenderBase {

int levelIndexForDetail(int count, float fraction) {
    // Clamped in float first: a huge fraction must not overflow the int; a
    // fraction that is not a number counts as 0.
    if (std::isnan(fraction))
        fraction = 0.0f;
    return int(std::clamp(std::trunc(float(count) * fraction), 0.0f, float(count - 1)));
}

}  // namespace VNT::RenderBase

namespace VNT::Render {

Material::Level::Level(const TextureProxyRef& proxy, const V3D::Color3& colour, float specular, float shininess,
                       float reflectance, float transparency)
    : empty_(false),
      proxy_(proxy),
      colour_(colour),
      specular_(specular),
      shininess_(shininess),
      reflectance_(transparency > 0.0f ? 0.0f : reflectance),
      transparency_(transparency) {
    if (proxy) {
        auto source = std::dynamic_pointer_cast<TextureProxy>(proxy);
        mask_ = std::make_shared<TextureProxy>(source);
    }
}

V3D::TextureRef Material::Level::getTexture(V3D::RenderDevice* device) {
    return proxy_ ? proxy_->resolve(device) : V3D::TextureRef();
}

V3D::TextureRef Material::Level::getReflectionTexture(V3D::RenderDevice* device) {
    return mask_ ? mask_->resolve(device) : V3D::TextureRef();
}

void Material::Level::apply(V3D::RenderDevice& device) {
    device.setColor(V3D::Color4(colour_.r, colour_.g, colour_.b, 1.0f));
    device.setSpecularCoefficient(specular_);
    device.setShininess(shininess_);
    device.setTexture(0, getTexture(&device));
    if (proxy_) {
        const int mode = proxy_->getTextureMode();
        device.setTextureCombineMode(0, mode == TextureProxyBase::Decal     ? V3D::RenderDevice::TEX_DECAL
                                        : mode == TextureProxyBase::Replace ? V3D::RenderDevice::TEX_REPLACE
                                                                            : V3D::RenderDevice::TEX_MODULATE);
    }
}

Material::Level* Material::addEmptyLevel() {
    levels_.emplace_back();
    return &levels_.back();
}

Material::Level* Material::addColorLevel(float r, float g, float b, float specular, float shininess,
                                         float reflectance, float transparency) {
    levels_.emplace_back(nullptr, V3D::Color3(r, g, b), specular, shininess, reflectance, transparency);
    return &levels_.back();
}

Material::Level* Material::addTexturedLevel(const TextureProxyRef& proxy, float r, float g, float b, float specular,
                                            float shininess, float reflectance, float transparency) {
    levels_.emplace_back(proxy, V3D::Color3(r, g, b), specular, shininess, reflectance, transparency);
    return &levels_.back();
}

Material::Level* Material::getLevel(int index) {
    if (index < 0 || index >= int(levels_.size()))
        throw std::out_of_range("material level index out of range");
    return &levels_[std::size_t(index)];
}

Material::Level* Material::getLevelForDetail(float fraction) {
    const int count = int(levels_.size());
    if (count == 0)
        return nullptr;
    Level& level = levels_[std::size_t(RenderBase::levelIndexForDetail(count, fraction))];
    return level.isEmpty() ? nullptr : &level;
}

bool Material::isTransparent() const { return !levels_.empty() && levels_.front().getTransparency() > 0.25f; }

}  // namespace VNT::Render
