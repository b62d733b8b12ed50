// Reads a built mesh back for tests: the pool vertices one detail level
// refers to, and its index list cut into four-index faces.
#pragma once

#include "Rendering/mesh/Mesh.h"

#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace meshtest {

struct Vertex {
    int index;
    V3D::Vector3 position;
    V3D::Vector3 normal;
    V3D::Vector2 texCoord;
};

inline Vertex vertexAt(int index) {
    auto lock = VNT::RenderBase::Mesh::lockPool();
    using VNT::RenderBase::Mesh;
    return Vertex{index, Mesh::getVertex(index), Mesh::getNormal(index), Mesh::getTexCoord(index)};
}

// The vertices the level refers to, without repeats, earliest first.
inline std::vector<Vertex> distinctVertices(const VNT::RenderBase::Mesh::Level& level) {
    std::vector<Vertex> out;
    std::set<int> seen;
    for (int index : level.indices)
        if (seen.insert(index).second)
            out.push_back(vertexAt(index));
    return out;
}

// The index list cut into faces of four vertices.
inline std::vector<std::vector<Vertex>> quads(const VNT::RenderBase::Mesh::Level& level) {
    std::vector<std::vector<Vertex>> out;
    for (std::size_t q = 0; q + 3 < level.indices.size(); q += 4) {
        std::vector<Vertex> quad;
        for (std::size_t k = 0; k < 4; ++k)
            quad.push_back(vertexAt(level.indices[q + k]));
        out.push_back(quad);
    }
    return out;
}

// Only those faces whose vertices all pass `test`.
inline std::vector<std::vector<Vertex>> quadsWhere(const VNT::RenderBase::Mesh::Level& level,
                                                   const std::function<bool(const Vertex&)>& test) {
    std::vector<std::vector<Vertex>> out;
    for (const auto& quad : quads(level)) {
        bool all = true;
        for (const Vertex& v : quad)
            all = all && test(v);
        if (all)
            out.push_back(quad);
    }
    return out;
}

inline bool near(float a, float b, float tolerance = 1e-5f) { return std::fabs(a - b) <= tolerance; }

inline bool near(const V3D::Vector3& a, const V3D::Vector3& b, float tolerance = 1e-5f) {
    return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance) && near(a.z, b.z, tolerance);
}

}  // namespace meshtest
