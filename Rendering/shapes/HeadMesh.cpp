/*
 * Makes a round column with filleted top and bottom edges from the flat grids of a box. The caps
 * shrink into discs, and each of the four sides wraps a quarter turn while its rows follow the
 * rounded profile. Both use the same fillet radius, so the rim of a cap meets the end of the
 * side's curve.
 */
#include "Rendering/shapes/HeadMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace VNT::ViewNew {
namespace {

constexpr float kHalfPi = 1.5707963705062866f;

class HeadBuilder : public LevelBuilder {
public:
    // Built for the size (m, size.y, m), m the smaller horizontal size.
    HeadBuilder(RenderBase::Mesh::LevelRef level, const V3D::Vector3& size, std::uint32_t surfaceTypes)
        : LevelBuilder(std::move(level), square(size), surfaceTypes), filletRadius(0.25f * std::min(size.x, size.z)) {}
    float filletRadius;
    std::int32_t segments = 9;

protected:
    static V3D::Vector3 square(const V3D::Vector3& size) {
        const float m = std::min(size.x, size.z);
        return V3D::Vector3(m, size.y, m);
    }
    static bool isCap(NormalId face) { return face == FaceTop || face == FaceBottom; }

    void buildShapeFace(NormalId face, int mode) override { buildFaceStrips(face, segments, segments, mode); }

    // The side profile runs over the rows of one band.
    bool singleBand(NormalId face) const override { return !isCap(face); }

    void placeVertex(NormalId face, const V3D::Vector3& e, int, int j, V3D::Vector3& p, V3D::Vector3& n,
                     float tc[2]) override {
        const float r = filletRadius;
        if (isCap(face)) {
            const float radius = std::sqrt(p.x * p.x + p.y * p.y);
            if (radius > 0.0f) {
                const float ed = std::fabs(p.x) > std::fabs(p.y) ? e.x : e.y;
                // The factor 1 - r / ed pulls the rim in by the fillet radius: with e.x = e.y = 1
                // and r = 0.5, the corner (1, 1) ends at distance 0.5 from the centre.
                const float k = std::max(std::fabs(p.x), std::fabs(p.y)) / radius * (1.0f - r / ed);
                p.x *= k;
                p.y *= k;
            }
            return;
        }
        const int a = (segments + 1) / 2;
        // The angle runs from -45 to 45 degrees across the face, so four sides close the circle.
        const float theta = (e.x > 0.0f ? p.x / e.x : 0.0f) * (kHalfPi * 0.5f);
        const bool lower = j < a;
        // With 9 segments a is 5: rows 0 to 4 turn from -90 to 0 degrees and rows 5 to 9 from 0 to
        // 90. Rows 4 and 5 both have angle 0, and the straight wall lies between them, from r -
        // e.y up to e.y - r.
        const float phi = float(lower ? j - a + 1 : j - a) * kHalfPi / float(a - 1);
        const float q = 1.0f - std::cos(phi);
        const float yh = lower ? (1.0f + std::sin(phi)) * r - e.y : e.y - (1.0f - std::sin(phi)) * r;
        p = V3D::Vector3(std::sin(theta) * (e.x - q * r), yh, std::cos(theta) * (e.z - q * r));
        n = V3D::Vector3(std::sin(theta) * std::cos(phi), std::sin(phi), std::cos(theta) * std::cos(phi));
        // The share of the fillet's arc in half the profile's length, arc plus straight part.
        // Scaling by it keeps the coordinates 0 and 2 * e.y fixed at the two ends.
        const float f = (kHalfPi * r) / (e.y + kHalfPi * r - r);
        tc[1] = lower ? 2.0f * e.y - f * (2.0f * e.y - tc[1]) : f * tc[1];
    }
};

}  // namespace

HeadMesh::HeadMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes)
    : HeadMesh(MeshRequest::whole(size, surfaceTypes)) {}
HeadMesh::HeadMesh(const V3D::Vector3& size, NormalId face) : HeadMesh(MeshRequest::decal(size, face)) {}
HeadMesh::HeadMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize)
    : HeadMesh(MeshRequest::texture(size, face, tileSize)) {}

HeadMesh::HeadMesh(const MeshRequest& request) {
    levels.push_back(std::make_shared<Level>(kQuads));
    HeadBuilder(levels.back(), request.size, request.surfaceTypes).run(request);
    prepareShadowGeometry(*this);
}

}  // namespace VNT::ViewNew
