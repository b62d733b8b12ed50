// Makes the render chunks of one view: a part proxy for every part, a decal
// or texture proxy for every image, of the workspace now and of everything
// added to it later. The chunks remove themselves when their instance
// leaves the workspace; the scene manager is cleared when this goes.
#pragma once

#include "Rendering/chunks/PartChunk.h"
#include "Rendering/chunks/RenderView.h"
#include "Rendering/chunks/Subscription.h"

#include "core/Instance.h"

#include <cstddef>
#include <map>
#include <memory>

namespace VNT {
class Workspace;
}

namespace VNT::RenderBase {

class WorkspaceChunks {
public:
    WorkspaceChunks(Workspace* workspace, RenderView& view);
    ~WorkspaceChunks();
    WorkspaceChunks(const WorkspaceChunks&) = delete;
    WorkspaceChunks& operator=(const WorkspaceChunks&) = delete;

    // The live chunk made for an instance, or null.
    std::shared_ptr<ViewNew::PartChunk> chunkOf(const Instance* instance) const;

private:
    void add(const std::shared_ptr<Instance>& instance);
    void addTree(const std::shared_ptr<Instance>& instance);

    RenderView& view_;
    Subscription<Instance, DescendantAdded> added_;
    std::map<const Instance*, std::weak_ptr<ViewNew::PartChunk>> made_;
    std::size_t sweepAt_ = 64;
};

}  // namespace VNT::RenderBase
