// The plain box: every face on the box itself, its normals tilted slightly at
// random so that identical parts do not shade identically. Faces with a joint
// surface are cut into 4-unit bands of the surface atlas.
#pragma once

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/mesh/Mesh.h"

#include "V3D/NormalId.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT::ViewNew {

class PBBMesh : public RenderBase::Mesh {
public:
    // The whole part with the surface of each face.
    PBBMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes);
    // One face alone, for a decal.
    PBBMesh(const V3D::Vector3& size, NormalId face);
    // One face alone, for a texture tiled at tileSize.
    PBBMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize);

private:
    explicit PBBMesh(const MeshRequest& request);
};

}  // namespace VNT::ViewNew
