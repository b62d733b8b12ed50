// What a view feeds its render scene from: its texture manager, what the
// chunks reach through it (RenderView) and the chunks made for the
// workspace's parts, decals and textures, now and as they are added.
#pragma once

#include "Rendering/chunks/RenderView.h"
#include "Rendering/chunks/SceneManager.h"
#include "Rendering/chunks/WorkspaceChunks.h"
#include "Rendering/materials/RenderFactory.h"

#include "GLV3D/TextureManager.h"

#include <memory>

namespace VNT {
class Workspace;
}

namespace VNT::RenderBase {

class WorkspaceFeed {
public:
    // The texture budget is in bytes (0 for a back end that keeps its
    // textures itself).
    WorkspaceFeed(SceneManager& sceneManager, RenderFactory& factory, int textureBudget);
    WorkspaceFeed(const WorkspaceFeed&) = delete;
    WorkspaceFeed& operator=(const WorkspaceFeed&) = delete;

    // The walk of the workspace's present descendants, then the signal for
    // later ones.
    void start(Workspace* workspace);
    // Drops the chunks, empties the scene manager and the shape caches.
    void stop();

    RenderView& view() { return view_; }

private:
    V3D::TextureManager textures_;
    RenderView view_;
    std::unique_ptr<WorkspaceChunks> chunks_;
};

}  // namespace VNT::RenderBase
