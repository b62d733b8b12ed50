// The cylinder lying along X: the right and left faces become circular caps
// (3 x 3 grids whose square rings become circles) and the other four faces
// the curved side.
#pragma once

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/mesh/Mesh.h"

#include "V3D/NormalId.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT::ViewNew {

class CylinderAlongXMesh : public RenderBase::Mesh {
public:
    // The whole part with the surface of each face.
    CylinderAlongXMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes);
    // One face alone, for a decal.
    CylinderAlongXMesh(const V3D::Vector3& size, NormalId face);
    // One face alone, for a texture tiled at tileSize.
    CylinderAlongXMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize);

    // Segments around the axis: 4 faces of 3 quads each.
    static constexpr int kSegments = 12;
    // Quads per face around the axis for a segment count: 1 below 4 segments,
    // else a quarter of them.
    static int subdivisionsFor(int segments);

private:
    explicit CylinderAlongXMesh(const MeshRequest& request);
};

}  // namespace VNT::ViewNew
