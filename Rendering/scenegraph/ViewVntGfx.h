// The scene-graph view of a workspace: the scene-graph render scene fed by
// a simple scene manager, the part proxies of the workspace made with the
// scene-graph materials, and the plain sky box, drawn through an engine.
#pragma once

#include "Rendering/chunks/SceneManager.h"
#include "Rendering/chunks/WorkspaceFeed.h"
#include "Rendering/core/ViewCore.h"
#include "Rendering/scenegraph/SceneGraphRenderScene.h"
#include "Rendering/scenegraph/SceneMaterial.h"

#include <memory>

namespace Ogre {
class VisualEngine;
}

namespace VNT::ViewNew {

class ViewVntGfx : public ViewCore {
public:
    // The view of the data model's workspace; the data model's lock is held.
    explicit ViewVntGfx(const std::shared_ptr<DataModel>& dataModel);
    ~ViewVntGfx() override;

    // This view draws through an engine; the device form throws.
    void render(V3D::RenderDevice& device) override;
    void render(Ogre::VisualEngine& engine);
    void updateLighting() override;

    RenderNew::RenderScene& scene() { return scene_; }
    // The triangles the engine counted in the render window's last update:
    // the world, the sky and whatever else that frame drew (shadow volumes,
    // adornments, 2D).
    int lastFrameTriangles() const override { return lastFrameTriangles_; }
    // The world's pass holds its opaque and transparent parts and its
    // adornments; the shadowed light is the darkening drawn through the
    // stencil for each shadowed light.
    PassTriangles lastFramePassTriangles() const override;
    // Drops the library objects of the view (before its engine shuts down).
    void shutDown();

    // Sets the engine's sky box from the Lighting service's sky (or the
    // shipped plain sky); a failure is logged to the engine's log and the
    // box counts as set.
    void loadSkyBox(Ogre::VisualEngine& engine);

private:
    void copyLighting();

    RenderNew::RenderScene scene_;
    RenderBase::SimpleSceneManager manager_;
    RenderNew::SceneGraphRenderFactory factory_;
    RenderBase::WorkspaceFeed feed_;
    int lastFrameTriangles_ = 0;
};

}  // namespace VNT::ViewNew
