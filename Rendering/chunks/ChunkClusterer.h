// Groups chunks into k spatial clusters by their world positions: a k-means
// of at most five rounds, started from one random member of each cluster,
// that stops early once a round moves few chunks.
#pragma once

#include "Rendering/chunks/Chunk.h"

#include "V3D/Vector3.h"

#include <cstdint>
#include <random>
#include <vector>

namespace VNT::RenderBase {

class ChunkClusterer {
public:
    struct Cluster {
        V3D::Vector3 centre;
        // An emptied cluster has no usable centre and attracts nothing.
        bool hasCentre = false;
        std::vector<ChunkRef> members;
        std::size_t settled = 0;
    };

    // k is at least 1.
    explicit ChunkClusterer(int k);

    // Deals the chunks out in turn: chunk i goes to cluster i mod k.
    void insert(const ChunkRef& chunk);
    // Clusters with at most maxIterations reassignment rounds.
    void run(std::mt19937& random, int maxIterations = 5);

    const std::vector<Cluster>& clusters() const { return clusters_; }

private:
    int reassign();
    void moveInto(std::size_t cluster, ChunkRef chunk, int& moves);
    std::size_t nearest(const ChunkRef& chunk) const;
    static V3D::Vector3 positionOf(const ChunkRef& chunk);

    std::vector<Cluster> clusters_;
    std::size_t inserted_ = 0;
};

}  // namespace VNT::RenderBase
