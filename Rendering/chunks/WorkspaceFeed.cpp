/*
 * Ties the chunks' lifetime to start and stop, over one lasting view.
 */
#include "Rendering/chunks/WorkspaceFeed.h"

#include "Rendering/shapes/MeshCaches.h"

namespace VNT::RenderBase {

WorkspaceFeed::WorkspaceFeed(SceneManager& sceneManager, RenderFactory& factory, int textureBudget)
    : textures_(textureBudget), view_(sceneManager, factory, &textures_) {}

void WorkspaceFeed::start(Workspace* workspace) { chunks_ = std::make_unique<WorkspaceChunks>(workspace, view_); }

void WorkspaceFeed::stop() {
    // Destroying the chunk maker ends its workspace signal, so no new chunk arrives while the rest
    // is emptied.
    chunks_.reset();
    view_.sceneManager.clear();
    ViewNew::clearAllMeshCaches();
}

}  // namespace VNT::RenderBase
