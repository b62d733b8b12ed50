// Merging many chunks' meshes into one, for aggregation.
#include "Rendering/mesh/Mesh.h"

#include <limits>

namespace VNT::RenderBase {
namespace {

// The shadow geometry of one chunk appended to the merged one, moved by the
// chunk's frame relative to the merged frame and renumbered after what is
// there already.
void appendShadow(Mesh::ShadowGeometry& to, const Mesh::ShadowGeometry& from, const V3D::CoordinateFrame& relative) {
    // Taken before anything is appended, because they are the shift for the indices copied below.
    const int vertexBase = to.vertices.size();
    const int faceBase = to.faces.size();
    const int edgeBase = to.edges.size();
    // A negative reference holds an index as its bitwise complement, so the shift is applied under
    // the complement: -6 is index 5, and with base 10 it becomes -16, index 15. NONE stays as it
    // is.
    const auto offset = [](int ref, int base) {
        if (ref == V3D::MeshAlg::NONE)
            return ref;
        return ref >= 0 ? ref + base : ~(~ref + base);
    };
    for (int i = 0; i < from.faceNormals.size(); ++i)
        to.faceNormals.append(relative.vectorToWorldSpace(from.faceNormals[i]));
    for (int i = 0; i < from.vertices.size(); ++i)
        to.vertices.append(relative.pointToWorldSpace(from.vertices[i]));
    for (int i = 0; i < from.edges.size(); ++i) {
        V3D::MeshAlg::Edge e = from.edges[i];
        for (int k = 0; k < 2; ++k) {
            e.vertexIndex[k] += vertexBase;
            e.faceIndex[k] = offset(e.faceIndex[k], faceBase);
        }
        to.edges.append(e);
    }
    for (int i = 0; i < from.faces.size(); ++i) {
        V3D::MeshAlg::Face f = from.faces[i];
        for (int k = 0; k < 3; ++k) {
            f.vertexIndex[k] += vertexBase;
            f.edgeIndex[k] = offset(f.edgeIndex[k], edgeBase);
        }
        to.faces.append(f);
    }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::merge(const std::vector<MergeChunk>& chunks, V3D::CoordinateFrame& frameOut,
                                  float& radiusOut) {
    // Held for both passes, since addVertex may move the arrays that getVertex refers into. The
    // lock is recursive, so addVertex can take it again.
    auto lock = lockPool();
    const float inf = std::numeric_limits<float>::infinity();
    // Inverted bounds: the first point replaces both ends, and with no point lo.x stays above
    // hi.x, which the test below uses to keep the identity frame.
    V3D::Vector3 lo(inf, inf, inf), hi(-inf, -inf, -inf);
    bool any = false;
    for (const MergeChunk& chunk : chunks) {
        // The bounds come from the finest level, though the copy below takes a coarser one when a
        // mesh has four or more levels.
        const LevelRef level = chunk.mesh ? chunk.mesh->getLevel(0.0f) : nullptr;
        if (!level)
            continue;
        any = true;
        for (std::int32_t index : level->indices) {
            const V3D::Vector3 p = chunk.frame.pointToWorldSpace(getVertex(index));
            lo = lo.min(p);
            hi = hi.max(p);
        }
    }
    frameOut = V3D::CoordinateFrame();
    radiusOut = 0.0f;
    if (any && lo.x <= hi.x) {
        // Corners (0, 0, 0) and (2, 4, 4) give the centre (1, 2, 2) and, from a diagonal of 6, the
        // radius 3.
        frameOut.translation = (lo + hi) * 0.5f;
        radiusOut = (hi - lo).length() * 0.5f;
    }

    auto merged = std::make_shared<Mesh>();
    merged->radius = radiusOut;
    auto out = std::make_shared<Level>(kQuads);
    merged->levels.push_back(out);
    merged->shadow.level = out;
    const V3D::CoordinateFrame toMerged = frameOut.inverse();
    for (const MergeChunk& chunk : chunks) {
        const LevelRef level = chunk.mesh ? chunk.mesh->getLevel(0.3f) : nullptr;
        if (!level)
            continue;
        const V3D::CoordinateFrame relative = toMerged * chunk.frame;
        const auto copy = [&](std::int32_t index) {
            // Even a repeated index gets a vertex of its own. The new level owns its one
            // reference, so the merged mesh does not depend on its sources staying alive.
            out->indices.push_back(addVertex(relative.pointToWorldSpace(getVertex(index)),
                                             relative.vectorToWorldSpace(getNormal(index)), getTexCoord(index)));
        };
        if (level->primitive == kTriangles) {
            // The merged level is a quad list: a triangle becomes a quad
            // whose last corner repeats its third, drawn as the triangle.
            for (std::size_t t = 0; t + 2 < level->indices.size(); t += 3)
                for (int k : {0, 1, 2, 2})
                    copy(level->indices[t + std::size_t(k)]);
        } else {
            for (std::int32_t index : level->indices)
                copy(index);
        }
        // Taken as the source mesh holds it, whichever level was copied; a mesh with empty shadow
        // geometry adds nothing.
        appendShadow(merged->shadow, chunk.mesh->shadow, relative);
    }
    return merged;
}

}  // namespace VNT::RenderBase
