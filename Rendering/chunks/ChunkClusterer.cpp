/*
 * Splits the inserted chunks into clusters by their world translation. The order of use is insert
 * for each chunk, then run, then clusters. A run seeds one centre per cluster, then repeats rounds
 * in which reassign moves each chunk to its nearest centre, with moveInto passing chunks on in
 * place, and the centres are recomputed between rounds.
 */
#include "Rendering/chunks/ChunkClusterer.h"

#include <algorithm>
#include <limits>

namespace VNT::RenderBase {

// At least one cluster exists, so the modulo in insert never divides by zero.
ChunkClusterer::ChunkClusterer(int k) : clusters_(static_cast<std::size_t>(std::max(1, k))) {}

void ChunkClusterer::insert(const ChunkRef& chunk) {
    clusters_[inserted_ % clusters_.size()].members.push_back(chunk);
    ++inserted_;
}

V3D::Vector3 ChunkClusterer::positionOf(const ChunkRef& chunk) { return chunk->worldTransform().translation; }

// Returns 0 when no cluster has a centre. The found flag lets the first centre win even at an
// infinite distance.
std::size_t ChunkClusterer::nearest(const ChunkRef& chunk) const {
    const V3D::Vector3 position = positionOf(chunk);
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    bool found = false;
    for (std::size_t i = 0; i < clusters_.size(); ++i) {
        if (!clusters_[i].hasCentre)
            continue;
        const float distance = (position - clusters_[i].centre).length();
        // Strictly smaller: on equal distances the earlier cluster wins.
        if (!found || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

// The caller has already found target to be the chunk's nearest cluster. Each pass of the loop is
// one hop and counts as one move, so a chain of three displacements and a final append counts
// four.
void ChunkClusterer::moveInto(std::size_t target, ChunkRef chunk, int& moves) {
    for (;;) {
        ++moves;
        Cluster& cluster = clusters_[target];
        while (cluster.settled < cluster.members.size() && nearest(cluster.members[cluster.settled]) == target)
            ++cluster.settled;
        if (cluster.settled == cluster.members.size()) {
            cluster.members.push_back(chunk);
            ++cluster.settled;
            return;
        }
        // The first member that belongs elsewhere gives its place to the
        // incoming chunk (left unsettled) and moves on in turn.
        ChunkRef displaced = cluster.members[cluster.settled];
        cluster.members[cluster.settled] = std::move(chunk);
        chunk = std::move(displaced);
        target = nearest(chunk);
    }
}

int ChunkClusterer::reassign() {
    int moves = 0;
    for (auto& cluster : clusters_)
        cluster.settled = 0;
    for (std::size_t c = 0; c < clusters_.size(); ++c) {
        while (clusters_[c].settled < clusters_[c].members.size()) {
            Cluster& cluster = clusters_[c];
            const std::size_t target = nearest(cluster.members[cluster.settled]);
            if (target == c) {
                ++cluster.settled;
                continue;
            }
            ChunkRef chunk = cluster.members[cluster.settled];
            // The last member fills the gap and is examined next, because settled does not
            // advance.
            cluster.members[cluster.settled] = cluster.members.back();
            cluster.members.pop_back();
            moveInto(target, std::move(chunk), moves);
        }
    }
    return moves;
}

void ChunkClusterer::run(std::mt19937& random, int maxIterations) {
    if (clusters_.size() == 1)
        return;
    for (auto& cluster : clusters_) {
        cluster.hasCentre = !cluster.members.empty();
        if (cluster.hasCentre) {
            std::uniform_int_distribution<std::size_t> pick(0, cluster.members.size() - 1);
            cluster.centre = positionOf(cluster.members[pick(random)]);
        }
    }
    // One move in twenty chunks, and at least 1: 200 chunks stop at 10 moves or fewer, 15 chunks
    // at 1.
    const int minMoves = std::max<int>(1, static_cast<int>(inserted_ / 20));
    for (int iteration = 1;; ++iteration) {
        const int moves = reassign();
        if (moves <= minMoves || iteration >= maxIterations)
            return;
        // The mean of the members becomes the centre for the next round; an emptied cluster is
        // skipped, which also avoids dividing by zero.
        for (auto& cluster : clusters_) {
            cluster.hasCentre = !cluster.members.empty();
            if (!cluster.hasCentre)
                continue;
            V3D::Vector3 sum(0.0f, 0.0f, 0.0f);
            for (const auto& member : cluster.members)
                sum += positionOf(member);
            cluster.centre = sum * (1.0f / static_cast<float>(cluster.members.size()));
        }
    }
}

}  // namespace VNT::RenderBase
