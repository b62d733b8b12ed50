// The scene-graph view of a workspace: the scene-graph render scene fed by
// a simple scene manager, the part proxies of the workspace made with the
// scene-graph materials, and the plain sky box, drawn through an engine.
#pragma once

#include "Rendering/chunks/RenderView.h"
#include "Rendering/chunks/SceneManager.h"
#include "Rendering/chunks/WorkspaceChunks.h"
#include "Rendering/scenegraph/SceneGraphRenderScene.h"
#include "Rendering/scenegraph/SceneMaterial.h"
#include "Rendering/view/ViewBase.h"

#include "core/reflection/Connection.h"

#include "GLV3D/TextureManager.h"

#include <memory>

namespace Ogre {
class VisualEngine;
}

namespace VNT {
class Lighting;
}

namespace VNT::ViewNew {

class ViewVntGfx : public ViewBase {
public:
    // The view of the data model's workspace; the data model's lock is held.
    explicit ViewVntGfx(const std::shared_ptr<DataModel>& dataModel);
    ~ViewVntGfx() override;

    // This view draws through an engine; the device form throws.
    void render(V3D::RenderDevice& device) override;
    void render(Ogre::VisualEngine& engine);
    float getQuality() const override { return scene_.getShadingQuality(); }
    float getDetail() const override { return scene_.getDetail(); }
    void setQuality(float shading, float detail, bool shadows, float reserved) override;
    void updateLighting() override;
    Workspace* getWorkspace() const override;
    RenderBase::RenderSceneBase& getFrameTimers() override { return scene_; }

    RenderNew::RenderScene& scene() { return scene_; }
    // Drops the library objects of the view (before its engine shuts down).
    void shutDown();

    // Sets the engine's sky box from the Lighting service's sky (or the
    // shipped plain sky); a failure is logged to the engine's log and the
    // box counts as set.
    void loadSkyBox(Ogre::VisualEngine& engine);

private:
    Lighting& lighting() const;
    void copyLighting();

    std::shared_ptr<DataModel> dataModel_;
    RenderNew::RenderScene scene_;
    V3D::TextureManager textures_;
    RenderBase::SimpleSceneManager manager_;
    RenderNew::SceneGraphRenderFactory factory_;
    RenderBase::RenderView view_;
    std::unique_ptr<RenderBase::WorkspaceChunks> chunks_;
    Reflection::Connection lightingConnection_;
    bool lightingValid_ = false;
    bool skyValid_ = false;
};

}  // namespace VNT::ViewNew
