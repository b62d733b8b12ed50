// A view binds the workspace of one data model to one drawing back end: it
// owns the back end's render scene and scene manager, gives every part,
// decal and texture of the workspace a render proxy, keeps the scene's
// lighting in step with the Lighting service and draws a frame on request.
#pragma once

#include "Rendering/core/RenderSceneBase.h"

#include <memory>

namespace V3D {
class RenderDevice;
}

namespace VNT {

class DataModel;
class Workspace;

class ViewBase {
public:
    virtual ~ViewBase() = default;
    ViewBase(const ViewBase&) = delete;
    ViewBase& operator=(const ViewBase&) = delete;

    virtual void render(V3D::RenderDevice& device) = 0;
    // The values the render scene's setQuality last stored.
    virtual float getQuality() const = 0;
    virtual float getDetail() const = 0;
    virtual void setQuality(float shading, float detail, bool shadows, float reserved) = 0;
    // Copies the lighting into the render scene now.
    virtual void updateLighting() = 0;
    virtual Workspace* getWorkspace() const = 0;
    // The render scene's stopwatches.
    virtual RenderBase::RenderSceneBase& getFrameTimers() = 0;
    // The triangles the back end drew in its last frame, as it counts them
    // (0 before the first frame).
    virtual int lastFrameTriangles() const = 0;
    // The same frame's triangles of the world's base pass (ambient and
    // unshadowed light), of the shadow volumes and of the shadowed light
    // passes; the sky and the 2D overlay count in the total only.
    struct PassTriangles {
        int basePass = 0, shadowVolumes = 0, lightPasses = 0;
    };
    virtual PassTriangles lastFramePassTriangles() const = 0;

protected:
    ViewBase() = default;
};

}  // namespace VNT
