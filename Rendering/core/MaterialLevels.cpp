#include "Rendering/core/MaterialLevels.h"

#include <algorithm>
#include <cmath>

namespace VNT::RenderBase {

int levelIndexForDetail(int count, float fraction) {
    // Clamped in float first: a huge fraction must not overflow the int; a
    // fraction that is not a number counts as 0.
    if (std::isnan(fraction))
        fraction = 0.0f;
    return int(std::clamp(std::trunc(float(count) * fraction), 0.0f, float(count - 1)));
}

MaterialLevel::MaterialLevel(const TextureProxyRef& proxy, const V3D::Color3& colour, float specular, float shininess,
                             float reflectance, float transparency)
    : empty_(false),
      proxy_(proxy),
      colour_(colour),
      specular_(specular),
      shininess_(shininess),
      reflectance_(reflectance),
      transparency_(transparency) {}

V3D::TextureRef MaterialLevel::getTexture(V3D::RenderDevice* device) {
    return proxy_ ? proxy_->resolve(device) : V3D::TextureRef();
}

}  // namespace VNT::RenderBase
