/*
 * Turns box-face grids into an ellipsoid: the private constructor makes one quad level, and the
 * builder's placeVertex replaces the position and normal of each grid point. Shadow geometry is
 * prepared after the level is filled.
 */
#include "Rendering/shapes/SphereMesh.h"

#include <cmath>

namespace VNT::ViewNew {
namespace {

class SphereBuilder : public LevelBuilder {
public:
    using LevelBuilder::LevelBuilder;
    std::int16_t subdivisions = 6;

protected:
    void buildShapeFace(NormalId face, int mode) override { buildFaceStrips(face, subdivisions, subdivisions, mode); }

    void placeVertex(NormalId, const V3D::Vector3& e, int, int, V3D::Vector3& p, V3D::Vector3& n, float[2]) override {
        const float length = p.length();
        // Only a flat part's face centre lies at the centre itself.
        if (!(length > 0.0f))
            return;
        // With e = (2, 1, 1), the corner p = (2, 1, 1) has length 2.449, so d is (0.816, 0.408,
        // 0.408) and p becomes (1.633, 0.408, 0.408). The normal is the direction before this
        // stretch.
        const V3D::Vector3 d = p / length;
        n = d;
        p = V3D::Vector3(d.x * e.x, d.y * e.y, d.z * e.z);
    }
};

}  // namespace

SphereMesh::SphereMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes)
    : SphereMesh(MeshRequest::whole(size, surfaceTypes)) {}
SphereMesh::SphereMesh(const V3D::Vector3& size, NormalId face) : SphereMesh(MeshRequest::decal(size, face)) {}
SphereMesh::SphereMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize)
    : SphereMesh(MeshRequest::texture(size, face, tileSize)) {}

SphereMesh::SphereMesh(const MeshRequest& request) {
    // Only whole parts are tagged as spheres, as a decal or texture mesh is one face.
    if (request.kind == MeshRequest::Whole)
        kind = RenderBase::MeshSphere;
    levels.push_back(std::make_shared<Level>(kQuads));
    SphereBuilder(levels.back(), request.size, request.surfaceTypes).run(request);
    prepareShadowGeometry(*this);
}

}  // namespace VNT::ViewNew
