// The wedge: a box whose top collapses onto the top back edge, so its front
// becomes the slope from the bottom front edge to the top back edge and its
// sides right triangles. Single-face meshes keep 0.065 inside every edge of
// their face.
#pragma once

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/shapes/BevelMesh.h"

#include "V3D/NormalId.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT::ViewNew {

class WedgeMesh : public BevelMesh {
public:
    // The whole part with the surface of each face.
    WedgeMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes);
    // One face alone, for a decal.
    WedgeMesh(const V3D::Vector3& size, NormalId face);
    // One face alone, for a texture tiled at tileSize.
    WedgeMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize);

private:
    explicit WedgeMesh(const MeshRequest& request);
};

}  // namespace VNT::ViewNew
