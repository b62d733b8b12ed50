/*
 * The base scene's lighting update throws a string literal, caught as const char*, not as
 * std::exception.
 */
#include "Rendering/scene/RenderSceneBase.h"

namespace VNT::RenderBase {

void RenderSceneBase::updateLighting(const V3D::SkyRef&, const V3D::LightingParameters&, const V3D::Color3&,
                                     const V3D::Color3&) {
    throw "shouldn't be here";
}

}  // namespace VNT::RenderBase
