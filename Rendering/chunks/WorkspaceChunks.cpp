/*
 * Turns workspace instances into render chunks. The constructor walks the present tree, and the
 * descendant signal sends later arrivals through the same add. The map holds only weak references,
 * so it can tell whether an instance has a live chunk without keeping one alive.
 */
#include "Rendering/chunks/WorkspaceChunks.h"

#include "Rendering/chunks/ImageProxies.h"
#include "Rendering/chunks/PartProxy.h"

#include "world/model/Workspace.h"
#include "world/parts/Decal.h"
#include "world/parts/PartInstance.h"
#include "world/parts/Texture.h"

#include <algorithm>

namespace VNT::RenderBase {

WorkspaceChunks::WorkspaceChunks(Workspace* workspace, RenderView& view) : view_(view) {
    if (!workspace)
        return;
    // Connected before the walk, so an instance added meanwhile is not missed; one met both ways
    // still gets a single chunk, as add skips instances with a live chunk.
    added_.connect(workspace, [this](const DescendantAdded& e) { add(e.descendant); });
    if (auto children = workspace->getChildren())
        for (const auto& child : *children)
            addTree(child);
}

WorkspaceChunks::~WorkspaceChunks() {
    // The handler captures this, so the signal ends before the scene manager is emptied.
    added_.disconnect();
    view_.sceneManager.clear();
}

std::shared_ptr<ViewNew::PartChunk> WorkspaceChunks::chunkOf(const Instance* instance) const {
    auto it = made_.find(instance);
    // An entry whose chunk has gone locks to null, so add makes a new chunk and overwrites it.
    return it == made_.end() ? nullptr : it->second.lock();
}

void WorkspaceChunks::addTree(const std::shared_ptr<Instance>& instance) {
    add(instance);
    if (auto children = instance->getChildren())
        for (const auto& child : *children)
            addTree(child);
}

void WorkspaceChunks::add(const std::shared_ptr<Instance>& instance) {
    if (!instance || chunkOf(instance.get()))
        return;
    std::shared_ptr<ViewNew::PartChunk> chunk;
    if (auto part = std::dynamic_pointer_cast<PartInstance>(instance))
        chunk = ViewNew::makeChunk<ViewNew::Part>(part, view_);
    else if (auto texture = std::dynamic_pointer_cast<Texture>(instance))
        chunk = ViewNew::makeChunk<ViewNew::Texture>(texture, view_);
    else if (auto decal = std::dynamic_pointer_cast<Decal>(instance))
        chunk = ViewNew::makeChunk<ViewNew::Decal>(decal, view_);
    if (chunk)
        made_[instance.get()] = chunk;
    // Entries of chunks that went are dropped whenever the map has doubled
    // since the last sweep, so it stays within twice the live chunks.
    if (made_.size() >= sweepAt_) {
        for (auto it = made_.begin(); it != made_.end();)
            it = it->second.expired() ? made_.erase(it) : std::next(it);
        // With 100 entries left the next sweep comes at 200; with 10 left, at 64.
        sweepAt_ = std::max<std::size_t>(64, 2 * made_.size());
    }
}

}  // namespace VNT::RenderBase
