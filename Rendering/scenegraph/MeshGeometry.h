// Scene-graph geometry of the renderer-independent meshes. In shared-buffer
// mode the whole vertex pool is one shared mesh "vntvb" and each level an
// indexed sub-mesh of it; in separate mode each level is a separate
// sub-mesh with its own compacted vertices. A mesh's shadow box becomes a
// separate sub-mesh that its sub-entity casts stencil shadows from. The
// geometry is kept in the level's and mesh's scene-geometry slots and is
// released with them.
#pragma once

#include "Rendering/mesh/Mesh.h"
#include "Rendering/scenegraph/LibraryNames.h"

#include <cstdint>
#include <vector>

namespace Ogre {
class SeparateSubMesh;
}  // namespace Ogre

namespace VNT::RenderNew {

// The shared mesh of the pool; null before the first upload.
Ogre::MeshPtr sharedMesh();
// Uploads the whole pool (free slots included) when a vertex was added
// since the last upload; makes "vntvb" on the first upload.
void updateSharedVertexBuffer();
// Removes the shared mesh; levels must have released their sub-meshes.
void releaseSharedMesh();

// The level's indexed sub-mesh inside the shared mesh; boxOut gets the
// extents of the level's positions. A level already made logs
// "VNT makeHWSubMesh: should not be here" and keeps its sub-mesh.
void makeHWSubMesh(RenderBase::Mesh::Level& level, Ogre::AxisAlignedBox& boxOut);
// The level's separate sub-mesh, with 32-bit or 16-bit indices.
void makeSeparateSubMesh(RenderBase::Mesh::Level& level, bool use32BitIndices, Ogre::AxisAlignedBox& boxOut);
// The mesh's shadow sub-mesh from its shadow box, when it has one.
void makeShadowSubMesh(RenderBase::Mesh& mesh);

Ogre::SeparateSubMesh* separateSubMeshOf(const RenderBase::Mesh::Level& level);
Ogre::SeparateSubMesh* shadowSubMeshOf(const RenderBase::Mesh& mesh);

// The level's triangle indices: quads (i0, i1, i2, i3) become i0, i1, i3,
// i3, i1, i2, triangles are copied.
std::vector<std::int32_t> triangleIndices(const RenderBase::Mesh::Level& level);

}  // namespace VNT::RenderNew
