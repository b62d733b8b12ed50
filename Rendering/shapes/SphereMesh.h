// The sphere: the six faces of the box, each a 6 x 6 grid, projected onto the
// ellipsoid whose semi-axes are the half size; each normal is the vertex's
// direction from the centre.
#pragma once

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/mesh/Mesh.h"

#include "V3D/NormalId.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT::ViewNew {

class SphereMesh : public RenderBase::Mesh {
public:
    // The whole part with the surface of each face.
    SphereMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes);
    // One face alone, for a decal.
    SphereMesh(const V3D::Vector3& size, NormalId face);
    // One face alone, for a texture tiled at tileSize.
    SphereMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize);

private:
    explicit SphereMesh(const MeshRequest& request);
};

}  // namespace VNT::ViewNew
