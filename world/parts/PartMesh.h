// The part mesh (reflected class "SpecialMesh"): a child that a part
// carries to be drawn with another shape than its own: one of the built-in
// meshes or a mesh file, with a scale, a texture and a vertex colour. It
// holds data only; the part keeps its own shape in physics.
#pragma once

#include "core/content/ContentId.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

extern const char sSpecialMesh[];

class SpecialShape : public DescribedCreatable<SpecialShape, Instance, sSpecialMesh> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    enum MeshType : std::int32_t { HEAD = 0, TORSO = 1, WEDGE = 2, SPHERE = 3, CYLINDER = 4, FILE_MESH = 5, BRICK = 6 };

    SpecialShape();

    MeshType getMeshType() const { return meshType; }
    void setMeshType(MeshType value);
    const V3D::Vector3& getScale() const { return scale; }
    void setScale(const V3D::Vector3& value);
    const TextureId& getTextureId() const { return textureId; }
    // A new address switches the mesh to a mesh file.
    void setTextureId(const TextureId& value);
    const MeshId& getMeshId() const { return meshId; }
    void setMeshId(const MeshId& value);
    const V3D::Vector3& getVertexColor() const { return vertexColor; }
    void setVertexColor(const V3D::Vector3& value);

private:
    void switchToFileMesh();

    MeshType meshType = HEAD;
    V3D::Vector3 scale{1.0f, 1.0f, 1.0f};
    TextureId textureId;
    MeshId meshId;
    V3D::Vector3 vertexColor{1.0f, 1.0f, 1.0f};
};

}  // namespace VNT
