/*
 * Checks how chunks of one material are grouped into aggregates and how those aggregates are taken
 * apart again. The fixture feeds box chunks to a manager that edits a shared draw list. Candidates
 * merge only in update, so a test adds chunks, calls update and then reads the list, the candidate
 * count and each chunk's weak link to its aggregate. Two tests run the clusterer directly with a
 * fixed random seed. The aggregation counters are static, so tests compare them with a value taken
 * beforehand and not with absolute numbers.
 */
#include "Rendering/chunks/AggregatingSceneManager.h"
#include "Rendering/chunks/ChunkClusterer.h"

#include "Rendering/materials/RenderFactory.h"
#include "Rendering/shapes/PBBMesh.h"
#include "Rendering/StaticChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using V3D::Vector3;
using VNT::RenderBase::AggregateChunk;
using VNT::RenderBase::AggregatingSceneManager;
using VNT::RenderBase::AggregationCounters;
using VNT::RenderBase::ChunkList;
using VNT::RenderBase::ChunkRef;
using VNT::RenderBase::MaterialRef;
using VNT::RenderBase::MeshRef;

// A static chunk with a box mesh (quads) unless another mesh is given.
class BoxChunk : public rendering_test::StaticChunk {
public:
    // Without a mesh each chunk gets its own box of size 1, which reaches 0.5 to either side of
    // its position. The expected bounds further down rest on that.
    BoxChunk(const MaterialRef& material, const Vector3& at, float offset = 0.0f, MeshRef mesh = nullptr)
        : StaticChunk(material, mesh ? mesh : std::make_shared<VNT::ViewNew::PBBMesh>(Vector3(1, 1, 1), 0), at,
                      offset) {}
};

// The manager edits the fixture's list in place, so the tests see its effect by reading that list.
// Members are built in the order they are declared: the factory must come before the material and
// the list before the manager.
class Aggregation : public ::testing::Test {
protected:
    Aggregation() : material(factory.createMaterial()), manager(list, 8) {}

    // A chunk added to the scene and announced as aggregatable, as a part's
    // chunk does.
    ChunkRef add(const Vector3& at, float offset = 0.0f, MeshRef mesh = nullptr) {
        // A new chunk is made on every call, so equal positions still give distinct chunks. It is
        // also kept in chunks, which lets a test reach it by index after a merge has taken it out
        // of the draw list.
        auto chunk = std::make_shared<BoxChunk>(material, at, offset, mesh);
        manager.addChunk(chunk);
        manager.invalidate(chunk, true);
        chunks.push_back(chunk);
        return chunk;
    }
    bool listed(const ChunkRef& chunk) const { return std::find(list.begin(), list.end(), chunk) != list.end(); }
    // The result holds strong references. A caller that keeps it also keeps the aggregates alive,
    // which matters when a test expects one to be destroyed.
    std::vector<std::shared_ptr<AggregateChunk>> aggregates() const {
        std::vector<std::shared_ptr<AggregateChunk>> out;
        for (const auto& chunk : list)
            if (auto aggregate = std::dynamic_pointer_cast<AggregateChunk>(chunk))
                out.push_back(aggregate);
        return out;
    }

    VNT::RenderBase::RecordingRenderFactory factory;
    MaterialRef material;
    ChunkList list;
    AggregatingSceneManager manager;
    std::vector<ChunkRef> chunks;
};

TEST_F(Aggregation, BucketSizeDecidesWhatIsMerged) {
    struct Case {
        int chunks;
        std::size_t aggregates;
        std::size_t listed;
        std::size_t candidates;
    };
    // Target 8: one chunk waits (4 < 8); two form one cluster too small to
    // merge and leave the bucket; four become one aggregate.
    const Case cases[] = {{1, 0, 1, 1}, {2, 0, 2, 0}, {4, 1, 1, 0}};
    // All cases share one fixture, so the manager and the chunk vector are both emptied first. The
    // case with four chunks has to stay last, because the checks after the loop look at the
    // aggregate it leaves behind.
    for (const Case& c : cases) {
        manager.clear();
        chunks.clear();
        for (int i = 0; i < c.chunks; ++i)
            add(Vector3(float(i) * 2, 0, 0));
        manager.update(10.0);
        EXPECT_EQ(aggregates().size(), c.aggregates) << c.chunks << " chunks";
        EXPECT_EQ(list.size(), c.listed) << c.chunks << " chunks";
        EXPECT_EQ(manager.candidateCount(), c.candidates) << c.chunks << " chunks";
    }
    const auto merged = aggregates();
    ASSERT_EQ(merged.size(), 1u);
    // This compares order as well as content: members are kept in the order in which they were
    // added.
    EXPECT_EQ(merged[0]->members(), chunks);
    for (const auto& chunk : chunks)
        EXPECT_EQ(chunk->aggregate.lock(), merged[0]);
    // Centred on the members' bounds: x from -0.5 to 6.5.
    EXPECT_FLOAT_EQ(merged[0]->worldTransform().translation.x, 3.0f);
    EXPECT_EQ(merged[0]->getMaterial(), material);
}

TEST_F(Aggregation, FortyChunksFormFiveClusters) {
    // Five groups of eight stand 1000 apart in x, while inside a group y runs only from 0 to 7.
    // The gaps between groups are far larger than the groups themselves.
    std::vector<ChunkRef> group;
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < 8; ++i)
            group.push_back(std::make_shared<BoxChunk>(material, Vector3(float(g) * 1000.0f, float(i), 0)));
    VNT::RenderBase::ChunkClusterer clusterer(5);
    for (const auto& chunk : group)
        clusterer.insert(chunk);
    // A fixed seed makes the run repeatable.
    std::mt19937 random(7);
    clusterer.run(random);
    ASSERT_EQ(clusterer.clusters().size(), 5u);
    std::vector<ChunkRef> seen;
    for (const auto& cluster : clusterer.clusters()) {
        // After run, settled has reached the member count in each cluster, so no member is left
        // over.
        EXPECT_EQ(cluster.settled, cluster.members.size());
        seen.insert(seen.end(), cluster.members.begin(), cluster.members.end());
    }
    // Clusters may come in any order, so both sides are sorted by pointer before comparing. A lost
    // chunk or one held by two clusters would make the vectors differ.
    std::sort(seen.begin(), seen.end());
    std::sort(group.begin(), group.end());
    EXPECT_EQ(seen, group);

    // Through the manager: every chunk is drawn once, alone or merged.
    const int before = AggregationCounters::aggregatedChunks();
    // add makes new chunks at the same positions. Those in group were never given to the manager
    // and do not appear in its list.
    for (const auto& chunk : group)
        add(chunk->worldTransform().translation);
    manager.update(10.0);
    int merged = 0;
    for (const auto& aggregate : aggregates()) {
        EXPECT_GT(aggregate->members().size(), 3u);
        merged += int(aggregate->members().size());
    }
    EXPECT_FALSE(aggregates().empty());
    // Take the aggregates out of the list and put their members back, and all 40 must be there.
    // With five aggregates of 8 the list has 5 entries: 5 - 5 + 40 = 40. If one group stayed
    // single, it would have 4 + 8 = 12: 12 - 4 + 32 = 40.
    EXPECT_EQ(list.size() - aggregates().size() + std::size_t(merged), 40u);
    EXPECT_EQ(AggregationCounters::aggregatedChunks(), before + merged);
}

TEST(ChunkClusterer, SeparatedGroupsEndApart) {
    // Initial centres in different groups: each group becomes one cluster.
    VNT::RenderBase::ChunkClusterer clusterer(2);
    VNT::RenderBase::RecordingRenderFactory factory;
    const MaterialRef material = factory.createMaterial();
    // The two groups, 0 to 3 and 100 to 103, are inserted alternately, so the first two chunks
    // already come from different groups.
    const float xs[] = {0, 100, 1, 101, 2, 102, 3, 103};
    for (float x : xs)
        clusterer.insert(std::make_shared<BoxChunk>(material, Vector3(x, 0, 0)));
    std::mt19937 random(1);
    clusterer.run(random);
    for (const auto& cluster : clusterer.clusters()) {
        ASSERT_FALSE(cluster.members.empty());
        // The first member tells which group the cluster stands for, and the others must agree.
        // The test does not depend on which cluster gets which group.
        const bool far = cluster.members[0]->worldTransform().translation.x >= 100;
        for (const auto& member : cluster.members)
            EXPECT_EQ(member->worldTransform().translation.x >= 100, far);
    }
}

TEST_F(Aggregation, InvalidatingAMemberBreaksTheWholeAggregate) {
    for (int i = 0; i < 4; ++i)
        add(Vector3(float(i), 0, 0));
    manager.update(10.0);
    ASSERT_EQ(aggregates().size(), 1u);
    // The weak pointer is taken from a temporary result, so the test itself does not keep the
    // aggregate alive and can see it destroyed.
    std::weak_ptr<AggregateChunk> weak = aggregates()[0];
    const int aggregatesBefore = AggregationCounters::aggregateChunks();

    // One invalidated member is enough: the update below returns all four chunks to the list and
    // makes all four candidates again.
    manager.invalidate(chunks[2], true);
    // With the normal size of 8 the four freed chunks could merge again within the same update and
    // hide the break-up.
    manager.setAggregateSize(1);  // watch the break-up alone
    manager.update(10.0);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(AggregationCounters::aggregateChunks(), aggregatesBefore - 1);
    EXPECT_EQ(list.size(), 4u);
    for (const auto& chunk : chunks) {
        EXPECT_TRUE(listed(chunk));
        EXPECT_TRUE(chunk->aggregate.expired());
        EXPECT_TRUE(manager.isCandidate(chunk));
    }
    // Merged again on a later update.
    manager.setAggregateSize(8);
    manager.update(10.0);
    EXPECT_EQ(aggregates().size(), 1u);
}

TEST_F(Aggregation, RemovingAMemberReturnsTheOthersToTheScene) {
    for (int i = 0; i < 5; ++i)
        add(Vector3(float(i), 0, 0));
    manager.update(10.0);
    ASSERT_EQ(aggregates().size(), 1u);
    // No update follows. Removal breaks the aggregate at once, and the four chunks that stay are
    // back in the list and waiting as candidates.
    manager.removeChunk(chunks[0]);
    EXPECT_TRUE(aggregates().empty());
    EXPECT_FALSE(listed(chunks[0]));
    EXPECT_FALSE(manager.isCandidate(chunks[0]));
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        EXPECT_TRUE(listed(chunks[i]));
        EXPECT_TRUE(manager.isCandidate(chunks[i]));
    }
}

TEST_F(Aggregation, MakingAMemberDynamicBreaksItsAggregateAndDropsIt) {
    for (int i = 0; i < 4; ++i)
        add(Vector3(float(i), 0, 0));
    manager.update(10.0);
    // This also acts without an update. The chunk stays in the draw list, hence 4 entries, and
    // only loses its place among the candidates.
    manager.setCanAggregate(chunks[1], false);
    EXPECT_TRUE(aggregates().empty());
    EXPECT_EQ(list.size(), 4u);
    EXPECT_FALSE(manager.isCandidate(chunks[1]));
    EXPECT_TRUE(manager.isCandidate(chunks[0]));
}

TEST_F(Aggregation, UnfitChunksAreDrawnButNeverMerged) {
    struct Case {
        const char* what;
        Vector3 at;
        bool triangles;
    };
    const Case cases[] = {
        {"far translation", Vector3(2e10f, 0, 0), false},
        {"infinite translation", Vector3(0, std::numeric_limits<float>::infinity(), 0), false},
        {"triangle mesh", Vector3(0, 0, 0), true},
    };
    for (const Case& c : cases) {
        manager.clear();
        chunks.clear();
        // A null mesh makes BoxChunk build its usual box, so the first two cases differ from an
        // ordinary chunk only by their position.
        MeshRef mesh;
        if (c.triangles) {
            mesh = std::make_shared<VNT::RenderBase::Mesh>();
            mesh->levels.push_back(std::make_shared<VNT::RenderBase::Mesh::Level>(VNT::RenderBase::Mesh::kTriangles));
        }
        // The unfit chunk is added ahead of four ordinary ones, which are enough for one aggregate
        // by themselves. In the triangle case it shares its position with the first of them, so
        // only the mesh sets it apart.
        auto unfit = add(c.at, 0.0f, mesh);
        for (int i = 0; i < 4; ++i)
            add(Vector3(float(i), 0, 0));
        manager.update(10.0);
        EXPECT_TRUE(listed(unfit)) << c.what;
        EXPECT_TRUE(unfit->aggregate.expired()) << c.what;
        EXPECT_FALSE(manager.isCandidate(unfit)) << c.what;
        EXPECT_EQ(aggregates().size(), 1u) << c.what;
    }
}

TEST_F(Aggregation, SizeOneCollectsButNeverMerges) {
    manager.setAggregateSize(1);
    for (int i = 0; i < 10; ++i)
        add(Vector3(float(i), 0, 0));
    manager.update(10.0);
    EXPECT_TRUE(aggregates().empty());
    EXPECT_EQ(manager.candidateCount(), 10u);
    // The size is clamped to 1..1000.
    manager.setAggregateSize(0);
    EXPECT_EQ(manager.aggregateSize(), 1);
    manager.setAggregateSize(5000);
    EXPECT_EQ(manager.aggregateSize(), 1000);
}

TEST_F(Aggregation, DepthOffsetSeparatesBuckets) {
    // The offsets are 0, 0, 0.5 and 0.5. Four chunks with equal offsets would have formed one
    // aggregate, as the other tests show.
    for (int i = 0; i < 4; ++i)
        add(Vector3(float(i), 0, 0), i < 2 ? 0.0f : 0.5f);
    manager.update(10.0);
    // Two buckets of two: each cluster is too small.
    EXPECT_TRUE(aggregates().empty());
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(Aggregation, VanishedChunksAreSkipped) {
    {
        // The chunk is announced but never added to the list, so its last owner goes at the end of
        // this block. The manager must not keep it alive, and update has to drop the dead entry.
        auto gone = std::make_shared<BoxChunk>(material, Vector3(0, 0, 0));
        manager.invalidate(gone, true);
    }
    manager.update(10.0);
    EXPECT_EQ(manager.candidateCount(), 0u);
}

TEST_F(Aggregation, TotalChunksLeaveAggregatesOut) {
    const int before = AggregationCounters::totalChunks();
    for (int i = 0; i < 4; ++i)
        add(Vector3(float(i), 0, 0));
    manager.update(10.0);
    ASSERT_EQ(aggregates().size(), 1u);
    // The aggregate is alive here and is itself a chunk in the draw list, yet the total grows by
    // the four members only.
    EXPECT_EQ(AggregationCounters::totalChunks(), before + 4);
}

TEST_F(Aggregation, ShadowVolumeIsCachedPerLight) {
    for (int i = 0; i < 4; ++i)
        add(Vector3(float(i) * 2, 0, 0));
    manager.update(10.0);
    ASSERT_EQ(aggregates().size(), 1u);
    auto aggregate = aggregates()[0];
    // With w = 0 the light is a direction. The volume extends away from it, so an extrusion of 50
    // against (0, 1, 0) puts the first vertex at y = -50.
    const V3D::Vector4 sun(0, 1, 0, 0);
    aggregate->updateShadowVolume(sun, 50.0f, true);
    ASSERT_FALSE(aggregate->shadowVertices().empty());
    EXPECT_EQ(aggregate->shadowVertices()[0], Vector3(0, -50, 0));
    EXPECT_TRUE(aggregate->shadowIndices32().empty());
    const std::size_t triangles = aggregate->shadowIndices16().size();
    // Same light: kept even when asked with another extrusion.
    aggregate->updateShadowVolume(sun, 10.0f, true);
    EXPECT_EQ(aggregate->shadowVertices()[0], Vector3(0, -50, 0));
    EXPECT_EQ(aggregate->shadowIndices16().size(), triangles);
    // The direction is the same but the vector differs, which counts as another light and rebuilds
    // the volume. The result is -10 and not -20, so the light's length does not scale the
    // extrusion.
    aggregate->updateShadowVolume(V3D::Vector4(0, 2, 0, 0), 10.0f, true);
    EXPECT_EQ(aggregate->shadowVertices()[0], Vector3(0, -10, 0));
}

}  // namespace
