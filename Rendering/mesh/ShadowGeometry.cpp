// The shadow geometry of a mesh (welded vertices with their edge adjacency
// and face normals) and the shadow volume built from it for one light.
#include "Rendering/mesh/Mesh.h"

#include <unordered_map>

namespace VNT::RenderBase {

void Mesh::computeShadowGeometry(const LevelRef& level) {
    shadow = ShadowGeometry();
    if (!level)
        return;
    std::vector<std::int32_t> triangles;
    if (level->primitive == kQuads)
        quadsToTriangles(level->indices, triangles);
    else if (level->primitive == kTriangles)
        triangles.assign(level->indices.begin(), level->indices.begin() + level->indices.size() / 3 * 3);

    // The level's distinct vertices, in order of first use, welded.
    V3D::Array<V3D::Vector3> positions;
    std::unordered_map<std::int32_t, int> local;
    V3D::Array<int> localTriangles;
    {
        auto lock = lockPool();
        for (std::int32_t index : triangles) {
            auto found = local.emplace(index, positions.size());
            if (found.second)
                positions.append(getVertex(index));
            localTriangles.append(found.first->second);
        }
    }
    V3D::Array<int> toNew, toOld;
    V3D::MeshAlg::weld(positions, shadow.vertices, toNew, toOld, 0.00001);
    // Triangles that the weld collapses (two corners at one point) have no
    // area and no direction: they are left out of the shadow geometry.
    V3D::Array<int> welded;
    for (int t = 0; t + 2 < localTriangles.size(); t += 3) {
        const int a = toNew[localTriangles[t]], b = toNew[localTriangles[t + 1]], c = toNew[localTriangles[t + 2]];
        if (a == b || b == c || a == c)
            continue;
        welded.append(a);
        welded.append(b);
        welded.append(c);
    }
    V3D::Array<V3D::MeshAlg::Vertex> adjacency;
    V3D::MeshAlg::computeAdjacency(shadow.vertices, welded, shadow.faces, shadow.edges, adjacency);
    for (int t = 0; t < shadow.faces.size(); ++t) {
        const int* v = shadow.faces[t].vertexIndex;
        const V3D::Vector3& p0 = shadow.vertices[v[0]];
        shadow.faceNormals.append(
            V3D::MeshAlg::directionOrZero((shadow.vertices[v[1]] - p0).cross(shadow.vertices[v[2]] - p0)));
    }
    shadow.level = level;
}

void Mesh::buildShadowVolume(const V3D::CoordinateFrame& meshFrame, const V3D::Vector4& light,
                             std::vector<int>& indicesOut, std::vector<V3D::Vector3>& verticesOut,
                             bool withCaps) const {
    const V3D::Vector4 local = meshFrame.inverse().toWorldSpace(light);
    const V3D::Vector3 toLight(local.x, local.y, local.z);
    std::vector<bool> backFacing(std::size_t(shadow.faces.size()));
    for (int t = 0; t < shadow.faces.size(); ++t)
        backFacing[std::size_t(t)] = shadow.faceNormals[t].dot(toLight) < 0.0f;

    const auto world = [&](int vertex) { return meshFrame.pointToWorldSpace(shadow.vertices[vertex]); };
    if (withCaps)
        for (int t = 0; t < shadow.faces.size(); ++t) {
            if (backFacing[std::size_t(t)])
                continue;
            const int n = int(verticesOut.size());
            for (int v : shadow.faces[t].vertexIndex)
                verticesOut.push_back(world(v));
            for (int k : {n, n + 1, n + 2})
                indicesOut.push_back(k);
        }
    // The volume is the light-facing faces (the cap) joined to the light
    // point by one triangle for every edge that bounds them: a silhouette
    // edge (its other face looks away), or an open edge that has no face
    // on its other side. Every cap edge is then met once with the opposite
    // direction, so the volume is closed and the stencil count balances
    // whether or not the mesh itself is closed. An edge record lists the
    // face that runs it low to high first and the one that runs it high to
    // low second; the side triangle runs it against the light-facing face.
    const auto facesLight = [&](int face) { return face != V3D::MeshAlg::NONE && !backFacing[std::size_t(face)]; };
    for (int e = 0; e < shadow.edges.size(); ++e) {
        const V3D::MeshAlg::Edge& edge = shadow.edges[e];
        const bool first = facesLight(edge.faceIndex[0]);
        const bool second = facesLight(edge.faceIndex[1]);
        if (first == second)
            continue;
        const int n = int(verticesOut.size());
        verticesOut.push_back(world(edge.vertexIndex[0]));
        verticesOut.push_back(world(edge.vertexIndex[1]));
        indicesOut.push_back(first ? n + 1 : n);
        indicesOut.push_back(first ? n : n + 1);
        indicesOut.push_back(0);
    }
}

}  // namespace VNT::RenderBase
