/*
 * Sorts chunks with matching drawing settings into buckets and replaces clusters of them in the
 * scene with merged aggregates. invalidate() only marks a chunk; update() first works through the
 * marks, refiling chunks or breaking up their aggregates, and then clusters buckets while time
 * remains. A chunk waits in a bucket or belongs to an aggregate, not both. dirtyOrder_ keeps the
 * order of marking, while the two dirty sets decide whether a mark still holds.
 */
#include "Rendering/chunks/AggregatingSceneManager.h"

#include "Rendering/chunks/ChunkClusterer.h"

#include "V3D/System.h"

#include <algorithm>
#include <cmath>

namespace VNT::RenderBase {

AggregatingSceneManager::AggregatingSceneManager(ChunkList& chunks, int aggregateSize) : scene_(chunks) {
    setAggregateSize(aggregateSize);
}

// A size of 1 turns merging off, since update() stops before the buckets when the size is below 2.
void AggregatingSceneManager::setAggregateSize(int size) { aggregateSize_ = std::clamp(size, 1, 1000); }

AggregatingSceneManager::BucketKey AggregatingSceneManager::keyOf(Chunk& chunk) {
    // Materials are compared by address, so two equal but separate material objects lead to
    // separate buckets.
    return BucketKey(chunk.getMaterial().get(), chunk.castsShadows(), chunk.polygonOffset(), chunk.isDistanceCulled());
}

bool AggregatingSceneManager::canJoinBucket(Chunk& chunk) {
    if (!chunk.aggregate.expired())
        return false;
    const MeshRef mesh = chunk.getMesh();
    if (!mesh)
        return false;
    // Levels are kept finest first.
    const Mesh::LevelRef finest = mesh->getLevel(0.0f);
    if (!finest || finest->primitive != Mesh::kQuads)
        return false;
    const V3D::CoordinateFrame& frame = chunk.worldTransform();
    // A single non-finite or hugely distant frame would spoil the bounds on which the merged mesh
    // is centred.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(frame.rotation[r][c]))
                return false;
    for (float t : {frame.translation.x, frame.translation.y, frame.translation.z})
        if (!std::isfinite(t) || std::fabs(t) > 1e10f)
            return false;
    return true;
}

void AggregatingSceneManager::addToBucket(const ChunkRef& chunk) {
    const MaterialRef material = chunk->getMaterial();
    Bucket& bucket = buckets_[keyOf(*chunk)];
    // The key holds a bare pointer; the bucket's own reference keeps that address from being
    // reused for another material.
    if (!bucket.material)
        bucket.material = material;
    if (!canJoinBucket(*chunk))
        return;
    if (std::find(bucket.chunks.begin(), bucket.chunks.end(), chunk) != bucket.chunks.end())
        return;
    bucket.chunks.push_back(chunk);
}

void AggregatingSceneManager::removeFromBucket(const ChunkRef& chunk) {
    // Searches every bucket instead of using the key, because the chunk's material or flags may
    // have changed since it was filed.
    for (auto& [key, bucket] : buckets_) {
        auto it = std::find(bucket.chunks.begin(), bucket.chunks.end(), chunk);
        if (it != bucket.chunks.end()) {
            bucket.chunks.erase(it);
            return;
        }
    }
}

void AggregatingSceneManager::breakUp(const std::shared_ptr<AggregateChunk>& aggregate) {
    for (const auto& member : aggregate->takeMembers()) {
        // Must come before setCanAggregate(), as canJoinBucket() turns away a chunk that still
        // points at a live aggregate.
        member->aggregate.reset();
        addChunk(member);
        setCanAggregate(member, true);
    }
    scene_.removeChunk(aggregate);
}

void AggregatingSceneManager::invalidate(const ChunkRef& chunk, bool canAggregate) {
    if (canAggregate)
        markAggregatable(chunk);
    else
        dirtyStaticOnly_.insert(chunk);
}

void AggregatingSceneManager::markAggregatable(const ChunkRef& chunk) {
    // A chunk that is already marked is not listed again.
    if (dirtyAggregatable_.insert(chunk).second)
        dirtyOrder_.push_back(chunk);
}

void AggregatingSceneManager::addChunk(const ChunkRef& chunk) { scene_.addChunk(chunk); }

void AggregatingSceneManager::removeChunk(const ChunkRef& chunk) {
    // The entry in dirtyOrder_ stays behind; update() skips it because the mark is gone from the
    // set.
    dirtyAggregatable_.erase(chunk);
    dirtyStaticOnly_.erase(chunk);
    // Breaking up puts this chunk back into the scene and a bucket along with its fellow members,
    // so both removals have to follow.
    if (auto aggregate = chunk->aggregate.lock())
        breakUp(aggregate);
    scene_.removeChunk(chunk);
    removeFromBucket(chunk);
}

void AggregatingSceneManager::clear() {
    dirtyAggregatable_.clear();
    dirtyStaticOnly_.clear();
    dirtyOrder_.clear();
    // The buckets themselves stay, along with the materials they hold.
    for (auto& [key, bucket] : buckets_)
        bucket.chunks.clear();
    scene_.clear();
}

void AggregatingSceneManager::setCanAggregate(const ChunkRef& chunk, bool canAggregate) {
    if (canAggregate) {
        if (dirtyStaticOnly_.erase(chunk) > 0)
            markAggregatable(chunk);
        addToBucket(chunk);
    } else {
        if (dirtyAggregatable_.erase(chunk) > 0)
            dirtyStaticOnly_.insert(chunk);
        if (auto aggregate = chunk->aggregate.lock())
            breakUp(aggregate);
        removeFromBucket(chunk);
    }
}

void AggregatingSceneManager::update(double budgetSeconds) {
    const double deadline = V3D::System::getTick() + budgetSeconds;
    // Break-ups below may mark chunks dirty again; those marks are dropped
    // with the rest, as the chunks are back in their buckets.
    std::vector<std::weak_ptr<Chunk>> dirty;
    // Swapped out so that marks made during the loop go to another list and cannot disturb the
    // iteration.
    dirty.swap(dirtyOrder_);
    for (const auto& weak : dirty) {
        const ChunkRef chunk = weak.lock();
        // Marked, then removed or marked static only since.
        if (!chunk || dirtyAggregatable_.count(chunk) == 0)
            continue;
        chunk->getMesh();
        chunk->getMaterial();
        // One changed member dissolves the whole aggregate, as the merged mesh cannot be updated
        // in part. A loose chunk is refiled, since its key may have changed.
        if (auto aggregate = chunk->aggregate.lock()) {
            breakUp(aggregate);
        } else {
            removeFromBucket(chunk);
            addToBucket(chunk);
        }
    }
    dirtyAggregatable_.clear();
    dirtyStaticOnly_.clear();
    dirtyOrder_.clear();
    if (aggregateSize_ < 2)
        return;
    for (auto& [key, bucket] : buckets_) {
        // Time is checked only between buckets, so one bucket may overrun the budget; the rest
        // wait for a later update.
        if (V3D::System::getTick() >= deadline)
            break;
        aggregateBucket(bucket);
    }
}

void AggregatingSceneManager::aggregateBucket(Bucket& bucket) {
    const std::size_t n = bucket.chunks.size();
    const std::size_t target = static_cast<std::size_t>(aggregateSize_);
    // A bucket waits until it holds a quarter of the target size: with a size of 100, fewer than
    // 25 chunks are left alone.
    if (n == 0 || 4 * n < target)
        return;
    // 250 chunks at a size of 100 ask for 2 clusters, and 30 chunks still ask for one.
    ChunkClusterer clusterer(static_cast<int>(std::max<std::size_t>(1, n / target)));
    for (const auto& chunk : bucket.chunks)
        clusterer.insert(chunk);
    bucket.chunks.clear();
    clusterer.run(random_);
    for (const auto& cluster : clusterer.clusters()) {
        // Clusters of three or fewer stay in the scene as separate chunks. They have also left the
        // bucket, so they are considered again only once refiled.
        if (cluster.members.size() <= 3)
            continue;
        auto aggregate = std::make_shared<AggregateChunk>(cluster.members.front());
        for (const auto& member : cluster.members) {
            aggregate->addMember(member);
            // Goes straight to the scene, because removeChunk() would break up the aggregate being
            // formed.
            scene_.removeChunk(member);
        }
        aggregate->buildMesh();
        // The aggregate enters the scene only once its mesh, frame and radius are ready.
        addChunk(aggregate);
    }
}

// Counts the chunks waiting in buckets; members of aggregates are not among them.
std::size_t AggregatingSceneManager::candidateCount() const {
    std::size_t count = 0;
    for (const auto& [key, bucket] : buckets_)
        count += bucket.chunks.size();
    return count;
}

bool AggregatingSceneManager::isCandidate(const ChunkRef& chunk) const {
    for (const auto& [key, bucket] : buckets_)
        if (std::find(bucket.chunks.begin(), bucket.chunks.end(), chunk) != bucket.chunks.end())
            return true;
    return false;
}

}  // namespace VNT::RenderBase
