/*
 * Checks the plain scene manager, which edits a chunk list that the caller owns. Chunks are added
 * and removed through the manager, and the list is read directly to see their order and lifetime.
 */
#include "Rendering/chunks/SceneManager.h"

#include <gtest/gtest.h>

namespace {

using VNT::RenderBase::ChunkList;
using VNT::RenderBase::ChunkRef;

// Has no mesh or material, which is enough here because nothing is drawn.
class StillChunk : public VNT::RenderBase::Chunk {
public:
    StillChunk() : Chunk(0.0f) {}
    VNT::RenderBase::MaterialRef getMaterial() override { return nullptr; }
    VNT::RenderBase::MeshRef getMesh() override { return nullptr; }
    const V3D::CoordinateFrame& worldTransform() override { return frame; }
    V3D::CoordinateFrame frame;
};

TEST(SimpleSceneManager, RemovalSwapsInTheLastChunk) {
    ChunkList list;
    VNT::RenderBase::SimpleSceneManager manager(list);
    std::vector<ChunkRef> chunks;
    for (int i = 0; i < 4; ++i) {
        chunks.push_back(std::make_shared<StillChunk>());
        manager.addChunk(chunks.back());
    }
    // The last chunk fills the gap, so 0, 1, 2, 3 becomes 0, 3, 2. List order is therefore not
    // kept on removal.
    manager.removeChunk(chunks[1]);
    EXPECT_EQ(list, (ChunkList{chunks[0], chunks[3], chunks[2]}));
    manager.removeChunk(chunks[2]);
    EXPECT_EQ(list, (ChunkList{chunks[0], chunks[3]}));
    // A chunk that is not listed changes nothing.
    manager.removeChunk(chunks[1]);
    EXPECT_EQ(list, (ChunkList{chunks[0], chunks[3]}));
    manager.clear();
    EXPECT_TRUE(list.empty());
    manager.clear();
    EXPECT_TRUE(list.empty());
}

TEST(SimpleSceneManager, TheListKeepsChunksAliveAndTheCountFollows) {
    ChunkList list;
    VNT::RenderBase::SimpleSceneManager manager(list);
    const int before = VNT::RenderBase::Chunk::liveCount();
    // The list holds the only reference, so removing the chunk must destroy it and bring the live
    // count back.
    manager.addChunk(std::make_shared<StillChunk>());
    EXPECT_EQ(VNT::RenderBase::Chunk::liveCount(), before + 1);
    manager.removeChunk(list.front());
    EXPECT_EQ(VNT::RenderBase::Chunk::liveCount(), before);
}

}  // namespace
