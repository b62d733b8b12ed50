// The engine's mesh services: hardware vertex data from plain arrays, the
// one shared mesh whose vertices are the whole vertex pool, indexed
// sub-meshes of it, and separate sub-meshes with vertices, bounds and a
// registered name of their own. Every creation runs under the sub-mesh
// registry's lock.
#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreEdgeListBuilder.h>
#include <OgreMesh.h>
#include <OgreSubMesh.h>
#include <OgreVertexIndexData.h>

#include <cstdint>

namespace Ogre {

// A sub-mesh that belongs to no mesh: its own vertices and indices, its
// bounds and an edge list for stencil shadows built on first use. The level
// or mesh that asked for it owns it.
class SeparateSubMesh : public SubMesh {
public:
    SeparateSubMesh();
    ~SeparateSubMesh();
    SeparateSubMesh(const SeparateSubMesh&) = delete;
    SeparateSubMesh& operator=(const SeparateSubMesh&) = delete;

    // Makes the edge list once; a build that fails is not tried again.
    void buildEdgeList();

    bool edgeListBuilt = false;
    EdgeData* edgeData = nullptr;
    AxisAlignedBox box;
    float boundingRadius = 0;
};

// The plain arrays of one geometry; each may be null but positions. They
// are read only during the call.
struct VertexArrays {
    const float* positions = nullptr;  // count x (x, y, z)
    std::int32_t count = 0;
    const float* normals = nullptr;    // count x (x, y, z)
    const float* colours = nullptr;    // count x (r, g, b, a)
    const float* texCoords = nullptr;  // count x (u, v)
};

namespace MeshServices {

// One static buffer per attribute, each on its own source: position on 0,
// then colour, normal and texture coordinates on the next free sources.
VertexData* createVertexData(const VertexArrays& arrays);
// Replaces the mesh's shared vertex data, bounds and radius; the bounds are
// (min, max) when both are given, else the extents of the positions.
void setSharedVertexData(Mesh& mesh, const VertexArrays& arrays, const Vector3* min, const Vector3* max);
MeshPtr createSharedMesh(const String& name, const String& group, const VertexArrays& arrays, const Vector3* min,
                         const Vector3* max);
// Exactly one of the index arrays is given (the 16-bit one wins). The new
// sub-mesh belongs to the mesh.
SubMesh* createSharedSubMesh(Mesh& mesh, const std::uint16_t* indices16, const std::uint32_t* indices32,
                             std::int32_t triangles);
// Named "sms" and a counter, registered and logged as "VNT cr " + name.
SeparateSubMesh* createSeparateSubMesh(const VertexArrays& arrays, const std::uint16_t* indices16,
                                       const std::uint32_t* indices32, std::int32_t triangles, Vector3& minOut,
                                       Vector3& maxOut);

// Extents of count positions, from (1e9, 1e9, 1e9) and (-1e9, -1e9, -1e9).
void extentsOf(const float* positions, std::int32_t count, Vector3& min, Vector3& max);

}  // namespace MeshServices
}  // namespace Ogre
