// What every render scene of a workspace has, whatever back end draws it:
// the chunk list its scene manager fills, the clear colour, the stopwatches
// of a frame's steps, and the choice of the quality level: the shading and
// detail asked for, the source lighting made from the sky's state, and the
// effective lighting and drawing options that quality gives.
#pragma once

#include "GLV3D/Lighting.h"
#include "GLV3D/SceneRenderOptions.h"
#include "GLV3D/Sky.h"
#include "world/lighting/LightingParameters.h"

#include "V3D/Color3.h"
#include "V3D/Color4.h"
#include "V3D/Stopwatch.h"

#include <limits>
#include <memory>
#include <vector>

namespace V3D {
class GCamera;
class RenderDevice;
}  // namespace V3D

namespace VNT::RenderBase {

class Chunk;
// The render scene's list: one reference on each chunk drawn.
using ChunkList = std::vector<std::shared_ptr<Chunk>>;

class RenderSceneBase {
public:
    // The source lighting is empty until updateLighting.
    RenderSceneBase();
    virtual ~RenderSceneBase() = default;
    RenderSceneBase(const RenderSceneBase&) = delete;
    RenderSceneBase& operator=(const RenderSceneBase&) = delete;

    // The sky (may be null), the sky's state and the two ambient colours.
    // The base has no lighting and throws the text "shouldn't be here".
    virtual void updateLighting(const V3D::SkyRef& sky, const V3D::LightingParameters& parameters,
                                const V3D::Color3& ambientTop, const V3D::Color3& ambientBottom);
    // Shading is clamped to 0..100; values equal to the stored ones change
    // nothing, others choose the quality level again.
    virtual void setQuality(float shading, float detail, bool shadows, float reserved);
    virtual float getShadingQuality() const { return shading_; }
    virtual float getDetail() const { return detail_; }
    // One frame between the device's frame begin and end; leaves the
    // device's state stack as it found it.
    virtual void render(V3D::RenderDevice& device, const V3D::GCamera& camera) = 0;

    const V3D::SceneRenderOptions& quality() const { return quality_; }
    const V3D::LightingRef& sourceLighting() const { return sourceLighting_; }
    const V3D::LightingRef& effectiveLighting() const { return effectiveLighting_; }
    bool shadowsRequested() const { return shadowsRequested_; }

    // Filled and emptied only by the scene manager.
    ChunkList chunks;
    V3D::Color4 clearColor = V3D::Color4(0.5f, 0.5f, 1.0f, 1.0f);

    // Handed out by the view to its owner; not run by the scene.
    V3D::Stopwatch ownerStopwatch;
    V3D::Stopwatch sortStopwatch, frameStopwatch, shadowStopwatch, cullStopwatch;

protected:
    // The lighting of the sky's state: the two ambient colours and the sun
    // as one shadowed directional light at 0.9 of its colour.
    static V3D::LightingRef sourceLightingOf(const V3D::LightingParameters& parameters, const V3D::Color3& ambientTop,
                                             const V3D::Color3& ambientBottom);
    // Stores the sky's state and the source lighting, then chooses again.
    void setSource(const V3D::LightingParameters& parameters, const V3D::LightingRef& lighting);
    // Chooses the quality level for the stored values (before the first
    // setQuality as at shading 0, detail 0): the drawing options and the
    // effective lighting.
    virtual void recomputeQuality() = 0;
    // The same with the device's number of lights; below 0 it is read
    // from the current context.
    void configureQuality(int maxLights);

    float shading_ = -1.0f;
    float detail_ = -1.0f;
    bool shadowsRequested_ = false;
    float reserved_ = std::numeric_limits<float>::infinity();
    V3D::SceneRenderOptions quality_;
    V3D::LightingRef sourceLighting_;
    V3D::LightingRef effectiveLighting_;
    V3D::LightingParameters skyLighting_, drawnSkyLighting_;
};

}  // namespace VNT::RenderBase
