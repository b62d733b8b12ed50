/*
 * Shapes the torso by moving the vertices of a bevelled box. The constructors make a MeshRequest
 * and buildWith runs TorsoBuilder on it, whose placeVertex works in each face's own frame, with z
 * pointing outward. The side, front, back and top cases must use the same taper, or their upper
 * edges would no longer line up.
 */
#include "Rendering/shapes/TorsoMesh.h"

#include <utility>

namespace VNT::ViewNew {
namespace {

class TorsoBuilder : public BevelMesh::Builder {
public:
    // The taper comes from the part's own size, because e in placeVertex follows the face's axes.
    TorsoBuilder(RenderBase::Mesh::LevelRef level, const V3D::Vector3& size, std::uint32_t surfaceTypes)
        : BevelMesh::Builder(std::move(level), size, surfaceTypes), taper(0.3f * size.z) {}
    // How far the upper edges of the four sides move in along X.
    float taper;

protected:
    void placeVertex(NormalId face, const V3D::Vector3& e, int, int, V3D::Vector3& p, V3D::Vector3&,
                     float tc[2]) override {
        const float b = bevel;
        switch (face) {
        case FaceRight:
        case FaceLeft:
            p.x = towardCentre(p.x, b);
            if (p.y > 0.0f) {
                p.y -= b;
                // Local z lies along the part's X here: for size (2, 2, 1) the taper is 0.3, so
                // the upper edge sits at 1 - 0.3 = 0.7.
                p.z = e.z - taper;
            } else {
                p.y += b;
            }
            break;
        case FaceFront:
        case FaceBack:
            // The bevel is applied first, so that the shift measured below, and added to the
            // texture, is the taper alone.
            p.x = towardCentre(p.x, b);
            if (p.y > 0.0f) {
                p.y -= b;
                // The texture follows the point inward.
                const float moved = towardCentre(p.x, taper) - p.x;
                p.x += moved;
                tc[0] += moved;
            } else {
                p.y += b;
            }
            break;
        case FaceTop: {
            const float moved = towardCentre(p.x, b + taper) - p.x;
            p.x += moved;
            // Here the shift includes the bevel, so only its sign is used and the texture moves by
            // the taper.
            tc[0] += moved > 0.0f ? taper : (moved < 0.0f ? -taper : 0.0f);
            p.y = towardCentre(p.y, b);
            break;
        }
        default: inset(p); break;
        }
    }
};

}  // namespace

TorsoMesh::TorsoMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes)
    : TorsoMesh(MeshRequest::whole(size, surfaceTypes)) {}
TorsoMesh::TorsoMesh(const V3D::Vector3& size, NormalId face) : TorsoMesh(MeshRequest::decal(size, face)) {}
TorsoMesh::TorsoMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize)
    : TorsoMesh(MeshRequest::texture(size, face, tileSize)) {}

TorsoMesh::TorsoMesh(const MeshRequest& request) { buildWith<TorsoBuilder>(request); }

}  // namespace VNT::ViewNew
