// What every render scene of a workspace has, whatever back end draws it:
// the chunk list its scene manager fills, the clear colour, the shading
// quality and detail, and the stopwatches of a frame's steps.
#pragma once

#include "Rendering/chunks/SceneManager.h"

#include "GLV3D/Sky.h"

#include "V3D/Color3.h"
#include "V3D/Color4.h"
#include "V3D/Stopwatch.h"

namespace V3D {
class GCamera;
class LightingParameters;
class RenderDevice;
}  // namespace V3D

namespace VNT::RenderBase {

class RenderSceneBase {
public:
    RenderSceneBase() = default;
    virtual ~RenderSceneBase() = default;
    RenderSceneBase(const RenderSceneBase&) = delete;
    RenderSceneBase& operator=(const RenderSceneBase&) = delete;

    // The sky (may be null), the sky's state and the two ambient colours.
    // The base has no lighting and throws the text "shouldn't be here".
    virtual void updateLighting(const V3D::SkyRef& sky, const V3D::LightingParameters& parameters,
                                const V3D::Color3& ambientTop, const V3D::Color3& ambientBottom);
    // Shading is clamped to 0..100; values equal to the stored ones change
    // nothing.
    virtual void setQuality(float shading, float detail, bool shadows, float reserved) = 0;
    virtual float getShadingQuality() const { return shading_; }
    virtual float getDetail() const { return detail_; }
    // One frame between the device's frame begin and end; leaves the
    // device's state stack as it found it.
    virtual void render(V3D::RenderDevice& device, const V3D::GCamera& camera) = 0;

    // Filled and emptied only by the scene manager.
    ChunkList chunks;
    V3D::Color4 clearColor = V3D::Color4(0.5f, 0.5f, 1.0f, 1.0f);

    // Handed out by the view to its owner; not run by the scene.
    V3D::Stopwatch ownerStopwatch;
    V3D::Stopwatch sortStopwatch, frameStopwatch, shadowStopwatch, cullStopwatch;

protected:
    float shading_ = -1.0f;
    float detail_ = -1.0f;
};

}  // namespace VNT::RenderBase
