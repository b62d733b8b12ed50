// Stands between the render chunks and the render scene that draws them:
// chunks announce themselves, their changes and their removal; the view
// asks it to catch up once a frame and to let go of everything when it
// goes. The simple scene manager keeps the chunks in the render scene's
// chunk list.
#pragma once

#include "Rendering/chunks/Chunk.h"
#include "Rendering/core/RenderSceneBase.h"

#include <vector>

namespace VNT::RenderBase {

class SceneManager {
public:
    virtual ~SceneManager() = default;
    // The chunk's mesh or material changed.
    virtual void invalidate(const ChunkRef& chunk, bool canAggregate) = 0;
    virtual void addChunk(const ChunkRef& chunk) = 0;
    virtual void removeChunk(const ChunkRef& chunk) = 0;
    virtual void clear() = 0;
    virtual void setCanAggregate(const ChunkRef& chunk, bool canAggregate) = 0;
    virtual void update(double budgetSeconds) = 0;
};

class SimpleSceneManager : public SceneManager {
public:
    explicit SimpleSceneManager(ChunkList& chunks) : chunks_(chunks) {}

    // Nothing is kept for a chunk, so nothing is to be rebuilt here.
    void invalidate(const ChunkRef&, bool) override {}
    // Appends the chunk.
    void addChunk(const ChunkRef& chunk) override;
    // The first entry holding the chunk takes the last entry's place; the
    // order of the others is not kept. A chunk not in the list changes
    // nothing.
    void removeChunk(const ChunkRef& chunk) override;
    void clear() override;
    void setCanAggregate(const ChunkRef&, bool) override {}
    void update(double) override {}

    const ChunkList& chunks() const { return chunks_; }

private:
    ChunkList& chunks_;
};

}  // namespace VNT::RenderBase
