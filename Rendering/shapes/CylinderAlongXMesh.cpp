/*
 * Makes a cylinder by bending the flat grids of a box. The public constructors turn their
 * arguments into a request for the private one, which fills a single level through the builder and
 * then prepares the shadow geometry from the finished mesh.
 */
#include "Rendering/shapes/CylinderAlongXMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace VNT::ViewNew {
namespace {

class CylinderBuilder : public LevelBuilder {
public:
    CylinderBuilder(RenderBase::Mesh::LevelRef level, const V3D::Vector3& size, std::uint32_t surfaceTypes,
                    int segments)
        : LevelBuilder(std::move(level), size, surfaceTypes),
          subdivisions(std::int16_t(CylinderAlongXMesh::subdivisionsFor(segments))) {}
    std::int16_t subdivisions;

protected:
    static bool isCap(NormalId face) { return face == FaceRight || face == FaceLeft; }

    void buildShapeFace(NormalId face, int mode) override {
        // With 12 segments a cap gets 3 by 3 quads and a side face 3 by 1, as the side is straight
        // along the axis.
        buildFaceStrips(face, subdivisions, isCap(face) ? subdivisions : 1, mode);
    }

    void placeVertex(NormalId face, const V3D::Vector3& e, int, int, V3D::Vector3& p, V3D::Vector3& n,
                     float[2]) override {
        if (isCap(face)) {
            // Each square ring of grid points becomes the circle of its half
            // width.
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            if (r > 0.0f) {
                // A corner at (3, 3) has r = 4.24 and k = 0.71, so it moves to (2.12, 2.12), at
                // distance 3; a point at (3, 0) stays put.
                const float k = std::max(std::fabs(p.x), std::fabs(p.y)) / r;
                p.x *= k;
                p.y *= k;
            }
            return;
        }
        const float r = std::sqrt(p.y * p.y + e.z * e.z);
        if (!(r > 0.0f))
            return;
        // The direction from the axis to the flat point is stretched by e.y and e.z. With p.y = 3
        // and e.y = e.z = 4, r is 5 and the point lands at y 2.4, z 3.2, at distance 4. The pair
        // (u, w) has length 1, so it also serves as the normal.
        const float u = p.y / r, w = e.z / r;
        p = V3D::Vector3(p.x, u * e.y, w * e.z);
        n = V3D::Vector3(0.0f, u, w);
    }
};

}  // namespace

CylinderAlongXMesh::CylinderAlongXMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes)
    : CylinderAlongXMesh(MeshRequest::whole(size, surfaceTypes)) {}
CylinderAlongXMesh::CylinderAlongXMesh(const V3D::Vector3& size, NormalId face)
    : CylinderAlongXMesh(MeshRequest::decal(size, face)) {}
CylinderAlongXMesh::CylinderAlongXMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize)
    : CylinderAlongXMesh(MeshRequest::texture(size, face, tileSize)) {}

CylinderAlongXMesh::CylinderAlongXMesh(const MeshRequest& request) {
    kind = RenderBase::MeshCylinder;
    levels.push_back(std::make_shared<Level>(kQuads));
    CylinderBuilder(levels.back(), request.size, request.surfaceTypes, kSegments).run(request);
    prepareShadowGeometry(*this);
}

int CylinderAlongXMesh::subdivisionsFor(int segments) { return segments < 4 ? 1 : segments / 4; }

}  // namespace VNT::ViewNew
