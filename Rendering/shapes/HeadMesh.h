// The character head: an upright cylinder of the part's smaller horizontal
// size whose top and bottom edges are filleted with a quarter circle of a
// quarter of that size. Its side faces are built as single bands so that each
// keeps one filleted profile.
#pragma once

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/mesh/Mesh.h"

#include "V3D/NormalId.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT::ViewNew {

class HeadMesh : public RenderBase::Mesh {
public:
    // The whole part with the surface of each face.
    HeadMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes);
    // One face alone, for a decal.
    HeadMesh(const V3D::Vector3& size, NormalId face);
    // One face alone, for a texture tiled at tileSize.
    HeadMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize);

private:
    explicit HeadMesh(const MeshRequest& request);
};

}  // namespace VNT::ViewNew
