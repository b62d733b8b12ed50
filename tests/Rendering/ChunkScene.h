// A workspace drawn by one headless view: a recording render factory, no
// texture manager, and a simple scene manager that also counts the
// invalidations it hears.
#pragma once

#include "Rendering/chunks/PartProxy.h"
#include "Rendering/chunks/RenderView.h"
#include "Rendering/chunks/SceneManager.h"
#include "Rendering/chunks/WorkspaceChunks.h"
#include "Rendering/materials/RenderFactory.h"

#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include "core/Creatable.h"

#include <map>
#include <vector>
#include <memory>

namespace rendering_test {

// Both records are keyed by the chunk's bare address and own nothing, so an entry outlives its
// chunk. Look up only chunks that are still alive.
class CountingSceneManager : public VNT::RenderBase::SimpleSceneManager {
public:
    explicit CountingSceneManager(VNT::RenderBase::ChunkList& list) : SimpleSceneManager(list) {}
    // Counts first, then passes the call on, so the scene behaves as it would without the
    // counting.
    void invalidate(const VNT::RenderBase::ChunkRef& chunk, bool canAggregate) override {
        ++invalidations[chunk.get()];
        SimpleSceneManager::invalidate(chunk, canAggregate);
    }
    // Keeps every value in the order of the calls, and does not pass them on to the base class.
    void setCanAggregate(const VNT::RenderBase::ChunkRef& chunk, bool canAggregate) override {
        aggregation[chunk.get()].push_back(canAggregate);
    }
    std::map<const VNT::RenderBase::Chunk*, int> invalidations;
    std::map<const VNT::RenderBase::Chunk*, std::vector<bool>> aggregation;
};

// Members are built in the order they are declared: the lock needs game, sceneManager needs list,
// and view needs sceneManager and factory. Keep that order when adding one.
class ChunkScene {
public:
    ChunkScene()
        : game(VNT::DataModel::create(false)),
          lock(std::make_unique<VNT::DataModel::Lock>(game)),
          sceneManager(list),
          view(sceneManager, factory, nullptr) {
        chunks = std::make_unique<VNT::RenderBase::WorkspaceChunks>(workspace(), view);
    }
    // The chunks go while the model is still open and locked; the lock is given up before the
    // model is closed.
    ~ChunkScene() {
        chunks.reset();
        lock.reset();
        VNT::DataModel::close(game, true);
    }

    VNT::Workspace* workspace() const { return game->getWorkspace(); }

    std::shared_ptr<VNT::PartInstance> addPart(const V3D::Vector3& size, VNT::Instance* parent = nullptr) {
        auto part = VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>();
        // Sized before it is parented, so the part enters the workspace with its final size.
        part->setSize(size);
        part->setParent(parent ? parent : workspace());
        return part;
    }

    std::shared_ptr<VNT::ViewNew::PartChunk> chunkOf(const VNT::Instance* instance) const {
        return chunks->chunkOf(instance);
    }
    bool listed(const VNT::Instance* instance) const {
        auto chunk = chunkOf(instance);
        // An instance without a chunk counts as not listed, even if the list held a null entry.
        for (const auto& c : list)
            if (c == chunk && chunk)
                return true;
        return false;
    }
    // What a frame asks of every chunk.
    void draw() {
        // Walks a copy, so a change to the list while a chunk builds its mesh or material cannot
        // upset the loop.
        const VNT::RenderBase::ChunkList current = list;
        for (const auto& chunk : current) {
            chunk->getMesh();
            chunk->getMaterial();
        }
    }

    std::shared_ptr<VNT::DataModel> game;
    std::unique_ptr<VNT::DataModel::Lock> lock;
    VNT::RenderBase::ChunkList list;
    CountingSceneManager sceneManager;
    VNT::RenderBase::RecordingRenderFactory factory;
    VNT::RenderBase::RenderView view;
    std::unique_ptr<VNT::RenderBase::WorkspaceChunks> chunks;
};

}  // namespace rendering_test
