/*
 * Combines the quality asked for with the lighting made from the sky's state. setQuality and
 * setSource store their inputs and then call recomputeQuality, which the derived scene implements.
 * configureQuality is the shared step for it: it hands the stored values to quality_ and keeps the
 * lighting that comes back as effectiveLighting_.
 */
#include "Rendering/core/RenderSceneBase.h"

#include <algorithm>

namespace VNT::RenderBase {

RenderSceneBase::RenderSceneBase() : sourceLighting_(V3D::Lighting::create()), effectiveLighting_(sourceLighting_) {}

void RenderSceneBase::updateLighting(const V3D::SkyRef&, const V3D::LightingParameters&, const V3D::Color3&,
                                     const V3D::Color3&) {
    throw "shouldn't be here";
}

void RenderSceneBase::setQuality(float shading, float detail, bool shadows, float reserved) {
    const float clamped = std::clamp(shading, 0.0f, 100.0f);
    // Compared after clamping, so 150 following 100 is no change. The initial shading_ of -1 never
    // equals a clamped value, so the first call always gets through.
    if (clamped == shading_ && detail == detail_ && shadows == shadowsRequested_ && reserved == reserved_)
        return;
    shading_ = clamped;
    detail_ = detail;
    shadowsRequested_ = shadows;
    reserved_ = reserved;
    recomputeQuality();
}

V3D::LightingRef RenderSceneBase::sourceLightingOf(const V3D::LightingParameters& parameters,
                                                   const V3D::Color3& ambientTop, const V3D::Color3& ambientBottom) {
    auto lighting = V3D::Lighting::create();
    lighting->ambientTop = ambientTop;
    lighting->ambientBottom = ambientBottom;
    lighting->shadowedLightArray.push_back(
        V3D::GLight::directional(parameters.lightDirection, parameters.lightColor * 0.9f, true, true));
    return lighting;
}

void RenderSceneBase::setSource(const V3D::LightingParameters& parameters, const V3D::LightingRef& lighting) {
    skyLighting_ = parameters;
    // Both values are stored before the recompute, because configureQuality reads them together.
    sourceLighting_ = lighting;
    recomputeQuality();
}

void RenderSceneBase::configureQuality(int maxLights) {
    // Only the locals are raised to 0: shading_ itself stays -1, and getShadingQuality() reports
    // that, until setQuality is called.
    const float shading = shading_ < 0.0f ? 0.0f : shading_;
    const float detail = detail_ < 0.0f ? 0.0f : detail_;
    // 0 is passed on as a real count; only a negative one takes the overload without it.
    if (maxLights >= 0)
        effectiveLighting_ = quality_.configure(shading, detail, shadowsRequested_, reserved_, sourceLighting_,
                                                skyLighting_, drawnSkyLighting_, maxLights);
    else
        effectiveLighting_ = quality_.configure(shading, detail, shadowsRequested_, reserved_, sourceLighting_,
                                                skyLighting_, drawnSkyLighting_);
}

}  // namespace VNT::RenderBase
