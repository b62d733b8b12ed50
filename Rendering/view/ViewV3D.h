// The OpenGL view of a workspace: an OpenGL render scene fed by an
// aggregating scene manager, the part proxies of the workspace, and the
// sky object, rebuilt when the Lighting service says its sky box changed.
#pragma once

#include "Rendering/chunks/AggregatingSceneManager.h"
#include "Rendering/chunks/WorkspaceFeed.h"
#include "Rendering/core/ViewCore.h"
#include "Rendering/materials/RenderFactory.h"
#include "Rendering/scene/RenderScene.h"

#include "world/lighting/SkyBox.h"

#include "GLV3D/Sky.h"

#include <functional>
#include <memory>

namespace VNT::ViewNew {

class ViewV3D : public ViewCore {
public:
    // Byte budget of the view's texture cache.
    static constexpr int kTextureBudget = 10485760;
    // Time given to the scene manager's aggregation each frame: the
    // single-precision 0.1.
    static constexpr double kUpdateBudget = static_cast<double>(0.1f);

    using SkyMaker = std::function<V3D::SkyRef(V3D::RenderDevice*, const SkyBox&)>;

    // The view of the data model's workspace; the data model's lock is held.
    // The aggregate size is the target number of chunks per merged chunk
    // (below 2 nothing is merged).
    explicit ViewV3D(const std::shared_ptr<DataModel>& dataModel, int aggregateSize = 1);
    ~ViewV3D() override;

    void render(V3D::RenderDevice& device) override;
    void updateLighting() override;

    // Rebuilds the sky and copies the lighting when a "LightingChanged"
    // came since the last copy.
    void updateSky(V3D::RenderDevice* device);

    Render::RenderScene& scene() { return scene_; }
    // Every pass's triangles, as the device counted them.
    int lastFrameTriangles() const override { return scene_.stats().triangles; }
    PassTriangles lastFramePassTriangles() const override {
        const auto& s = scene_.stats();
        return {s.basePassTriangles, s.shadowVolumeTriangles, s.lightPassTriangles};
    }
    RenderBase::AggregatingSceneManager& sceneManager() { return manager_; }
    const V3D::SkyRef& sky() const { return sky_; }
    // How sky objects are made; tests record the boxes asked for.
    void setSkyMaker(SkyMaker maker) { skyMaker_ = std::move(maker); }

private:
    // The sky object goes at once; the next frame makes it again.
    void skyBoxChanged() override { sky_.reset(); }

    Render::RenderScene scene_;
    RenderBase::AggregatingSceneManager manager_;
    RenderBase::OpenGLRenderFactory factory_;
    RenderBase::WorkspaceFeed feed_;
    V3D::SkyRef sky_;
    SkyMaker skyMaker_;
};

}  // namespace VNT::ViewNew
