/*
 * Builds a box mesh as one quad level: the public constructors wrap their arguments in a
 * MeshRequest and the private one runs the builder on it. The builder draws a random tilt per face
 * and asks for a 1 x 1 grid, and placeVertex then writes normals only, leaving positions on the
 * box. Shadow data comes last, once the level is filled.
 */
#include "Rendering/shapes/PBBMesh.h"

#include "Rendering/builders/MeshRandom.h"
#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/shapes/ShadowHull.h"

namespace VNT::ViewNew {
namespace {

// The tilt of one box face, drawn anew for every face built: offsets within
// [-0.05, 0.05], each applied uniformly or as a gradient across the face.
struct FaceVariation {
    float offsetU, offsetV;
    bool gradientU, gradientV;

    static FaceVariation draw() {
        FaceVariation v;
        // With meshRand() from 0 to 32767, 0 gives -0.05 and 32767 gives 0.05.
        v.offsetU = float(meshRand()) / 32767.0f * 0.1f - 0.05f;
        v.offsetV = float(meshRand()) / 32767.0f * 0.1f - 0.05f;
        v.gradientU = float(meshRand()) / 32767.0f > 0.5f;
        v.gradientV = float(meshRand()) / 32767.0f > 0.5f;
        return v;
    }
};

class PBBBuilder : public LevelBuilder {
public:
    using LevelBuilder::LevelBuilder;

protected:
    void buildShapeFace(NormalId face, int mode) override {
        // Drawn before the strips, because placeVertex reads it for the vertices of this face.
        variation_ = FaceVariation::draw();
        buildFaceStrips(face, 1, 1, mode);
    }

    void placeVertex(NormalId, const V3D::Vector3& e, int, int, V3D::Vector3& p, V3D::Vector3& n, float[2]) override {
        // A face of no width leans uniformly.
        const float gx = (variation_.gradientU && e.x != 0.0f) ? p.x / e.x : 1.0f;
        // A gradient runs from -1 to 1 across the face: an offset of 0.04 leans the normal by
        // -0.04 at one edge and 0.04 at the other.
        const float gy = (variation_.gradientV && e.y != 0.0f) ? p.y / e.y : 1.0f;
        n = V3D::Vector3(gx * variation_.offsetU, gy * variation_.offsetV, 1.0f);
    }

private:
    FaceVariation variation_{};
};

}  // namespace

PBBMesh::PBBMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes)
    : PBBMesh(MeshRequest::whole(size, surfaceTypes)) {}
PBBMesh::PBBMesh(const V3D::Vector3& size, NormalId face) : PBBMesh(MeshRequest::decal(size, face)) {}
PBBMesh::PBBMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize)
    : PBBMesh(MeshRequest::texture(size, face, tileSize)) {}

PBBMesh::PBBMesh(const MeshRequest& request) {
    levels.push_back(std::make_shared<Level>(kQuads));
    PBBBuilder(levels.back(), request.size, request.surfaceTypes).run(request);
    // Single-face meshes get no hull, since it encloses the whole box.
    if (request.kind == MeshRequest::Whole && stencilShadowsEnabled())
        buildShadowHull(request.size * 0.5f, shadowVertices, shadowIndices);
    prepareShadowGeometry(*this);
}

}  // namespace VNT::ViewNew
