// The character torso: a box whose top is narrower than its bottom along X by
// 0.3 of its depth on each side. Single-face meshes keep 0.065 inside every
// edge of their face.
#pragma once

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/shapes/BevelMesh.h"

#include "V3D/NormalId.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT::ViewNew {

class TorsoMesh : public BevelMesh {
public:
    // The whole part with the surface of each face.
    TorsoMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes);
    // One face alone, for a decal.
    TorsoMesh(const V3D::Vector3& size, NormalId face);
    // One face alone, for a texture tiled at tileSize.
    TorsoMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize);

private:
    explicit TorsoMesh(const MeshRequest& request);
};

}  // namespace VNT::ViewNew
