// The OpenGL view of a workspace: an OpenGL render scene fed by an
// aggregating scene manager, the part proxies of the workspace, and the
// sky object, rebuilt when the Lighting service says its sky box changed.
#pragma once

#include "Rendering/chunks/AggregatingSceneManager.h"
#include "Rendering/chunks/RenderView.h"
#include "Rendering/chunks/WorkspaceChunks.h"
#include "Rendering/materials/RenderFactory.h"
#include "Rendering/scene/RenderScene.h"
#include "Rendering/view/ViewBase.h"

#include "core/reflection/Connection.h"
#include "world/lighting/SkyBox.h"

#include "GLV3D/Sky.h"
#include "GLV3D/TextureManager.h"

#include <functional>
#include <memory>

namespace VNT {
class Lighting;
}

namespace VNT::ViewNew {

class ViewV3D : public ViewBase {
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
    float getQuality() const override { return scene_.getShadingQuality(); }
    float getDetail() const override { return scene_.getDetail(); }
    void setQuality(float shading, float detail, bool shadows, float reserved) override;
    void updateLighting() override;
    Workspace* getWorkspace() const override;
    RenderBase::RenderSceneBase& getFrameTimers() override { return scene_; }

    // Rebuilds the sky and copies the lighting when a "LightingChanged"
    // came since the last copy.
    void updateSky(V3D::RenderDevice* device);

    Render::RenderScene& scene() { return scene_; }
    RenderBase::AggregatingSceneManager& sceneManager() { return manager_; }
    const V3D::SkyRef& sky() const { return sky_; }
    bool lightingValid() const { return lightingValid_; }
    // Lighting copies made so far.
    int lightingCopies() const { return lightingCopies_; }
    // How sky objects are made; tests record the boxes asked for.
    void setSkyMaker(SkyMaker maker) { skyMaker_ = std::move(maker); }

private:
    void onLightingChanged(bool skyboxChanged);
    void copyLighting(Lighting& lighting, const V3D::SkyRef& sky);
    Lighting& lighting() const;

    std::shared_ptr<DataModel> dataModel_;
    Render::RenderScene scene_;
    V3D::TextureManager textures_;
    RenderBase::AggregatingSceneManager manager_;
    RenderBase::OpenGLRenderFactory factory_;
    RenderBase::RenderView view_;
    std::unique_ptr<RenderBase::WorkspaceChunks> chunks_;
    Reflection::Connection lightingConnection_;
    bool lightingValid_ = false;
    int lightingCopies_ = 0;
    V3D::SkyRef sky_;
    SkyMaker skyMaker_;
};

}  // namespace VNT::ViewNew
