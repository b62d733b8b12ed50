// The OpenGL view's scene manager. Chunks pass through to the render
// scene's list; static chunks that share a material and drawing flags
// collect in buckets, and within a time budget per update, spatial clusters
// of at least four of them are replaced by one aggregate chunk whose mesh
// is the merge of theirs, so that many small static parts draw as few
// meshes. The aggregate size (clamped to 1..1000) is the target number of
// chunks per aggregate; below 2 nothing is aggregated.
#pragma once

#include "Rendering/chunks/AggregateChunk.h"
#include "Rendering/chunks/SceneManager.h"

#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace VNT::RenderBase {

class AggregatingSceneManager : public SceneManager {
public:
    AggregatingSceneManager(ChunkList& chunks, int aggregateSize = 1);

    void invalidate(const ChunkRef& chunk, bool canAggregate) override;
    void addChunk(const ChunkRef& chunk) override;
    void removeChunk(const ChunkRef& chunk) override;
    void clear() override;
    void setCanAggregate(const ChunkRef& chunk, bool canAggregate) override;
    void update(double budgetSeconds) override;

    void setAggregateSize(int size);
    int aggregateSize() const { return aggregateSize_; }

    // Candidates waiting in buckets, over all buckets.
    std::size_t candidateCount() const;
    // Whether the chunk is a candidate in some bucket.
    bool isCandidate(const ChunkRef& chunk) const;

    // The bucket key: material identity, shadow casting, depth offset,
    // culling; compared in that order.
    using BucketKey = std::tuple<const MaterialBase*, bool, float, bool>;
    static BucketKey keyOf(Chunk& chunk);
    // A mesh whose finest level is quads and a transform that is finite
    // with every translation component within 1e10.
    static bool canJoinBucket(Chunk& chunk);

private:
    struct Bucket {
        // Holds the material so that its identity stays unique.
        MaterialRef material;
        std::vector<ChunkRef> chunks;
    };
    using WeakSet = std::set<std::weak_ptr<Chunk>, std::owner_less<std::weak_ptr<Chunk>>>;

    void addToBucket(const ChunkRef& chunk);
    void removeFromBucket(const ChunkRef& chunk);
    void breakUp(const std::shared_ptr<AggregateChunk>& aggregate);
    void aggregateBucket(Bucket& bucket);

    SimpleSceneManager scene_;
    int aggregateSize_ = 1;
    std::map<BucketKey, Bucket> buckets_;
    WeakSet dirtyAggregatable_;
    WeakSet dirtyStaticOnly_;
    // The chunks marked aggregatable in the order they were marked: an
    // update takes them in that order, so buckets (and the aggregates made
    // of them) never follow the order of heap addresses.
    std::vector<std::weak_ptr<Chunk>> dirtyOrder_;
    void markAggregatable(const ChunkRef& chunk);
    std::mt19937 random_;
};

}  // namespace VNT::RenderBase
