// The base of the wedge and the torso: shapes whose face points can be
// pulled toward the face centre by a bevel, so that a decal or a tiled
// texture on one face stays inside its edges.
#pragma once

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/mesh/Mesh.h"

#include "V3D/Vector3.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace VNT::ViewNew {

class BevelMesh : public RenderBase::Mesh {
public:
    // The bevel of single-face meshes; whole parts use none.
    static constexpr float kFaceBevel = 0.065f;

    class Builder : public LevelBuilder {
    public:
        Builder(RenderBase::Mesh::LevelRef level, const V3D::Vector3& size, std::uint32_t surfaceTypes)
            : LevelBuilder(std::move(level), size, surfaceTypes) {}
        float bevel = 0.0f;

    protected:
        // Every face of these shapes is one quad per band.
        void buildShapeFace(NormalId face, int mode) override { buildFaceStrips(face, 1, 1, mode); }
        // The rule of the faces that only keep inside the bevel.
        void inset(V3D::Vector3& p) const {
            p.x = towardCentre(p.x, bevel);
            p.y = towardCentre(p.y, bevel);
        }
    };

protected:
    // Fills the one level with a builder of type B: no bevel for the whole
    // part, the face bevel for a single face.
    template <class B>
    void buildWith(const MeshRequest& request) {
        levels.push_back(std::make_shared<Level>(kQuads));
        B builder(levels.back(), request.size, request.surfaceTypes);
        builder.bevel = request.kind == MeshRequest::Whole ? 0.0f : kFaceBevel;
        builder.run(request);
        prepareShadowGeometry(*this);
    }
};

}  // namespace VNT::ViewNew
