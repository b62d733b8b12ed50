#include "Rendering/shapes/WedgeMesh.h"

#include <cmath>

namespace VNT::ViewNew {
namespace {

class WedgeBuilder : public BevelMesh::Builder {
public:
    using BevelMesh::Builder::Builder;

protected:
    void placeVertex(NormalId face, const V3D::Vector3& e, int, int, V3D::Vector3& p, V3D::Vector3& n,
                     float[2]) override {
        const float b = bevel;
        switch (face) {
        case FaceRight:
        case FaceLeft:
            // The upper points of both sides go to the back edge: local -x of
            // the right face and local +x of the left face point to +Z.
            if (p.y > 0.0f) {
                p.y -= b;
                p.x = (face == FaceRight ? -1.0f : 1.0f) * (std::fabs(p.x) - b);
            } else {
                p.y += b;
                p.x = towardCentre(p.x, b);
            }
            break;
        case FaceTop:
            // Collapses onto the top back edge.
            p.x = towardCentre(p.x, b);
            p.y = std::fabs(p.y) - b;
            break;
        case FaceFront:
            // The slope from the bottom front edge to the top back edge.
            p.x = towardCentre(p.x, b);
            if (p.y > 0.0f)
                p.z = b - e.z;
            else
                p.y += b;
            n = V3D::Vector3(0.0f, e.z, e.y);
            break;
        default: inset(p); break;
        }
    }
};

}  // namespace

WedgeMesh::WedgeMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes)
    : WedgeMesh(MeshRequest::whole(size, surfaceTypes)) {}
WedgeMesh::WedgeMesh(const V3D::Vector3& size, NormalId face) : WedgeMesh(MeshRequest::decal(size, face)) {}
WedgeMesh::WedgeMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize)
    : WedgeMesh(MeshRequest::texture(size, face, tileSize)) {}

WedgeMesh::WedgeMesh(const MeshRequest& request) { buildWith<WedgeBuilder>(request); }

}  // namespace VNT::ViewNew
