/*
 * Registers the five reflected properties of a mesh child and implements the setters behind them.
 * registerClass has to run before a value changes, because it fills the file-level descriptor
 * pointers that the setters hand to raisePropertyChanged. Each setter drops a value equal to the
 * stored one; otherwise it stores first and notifies second, so a listener reads the new state. A
 * new mesh or texture id also turns the type into FILE_MESH.
 */
#include "world/parts/PartMesh.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

// The extern declaration in the header gives this const array external linkage, so its address can
// serve as a template argument of DescribedCreatable and means the same class name in each source
// that includes it.
const char sSpecialMesh[] = "SpecialMesh";

namespace Reflection {
// "Brick" came fourth, with the value 6; indices follow registration.
template <>
EnumDesc<SpecialShape::MeshType>::EnumDesc() : EnumDescriptor("MeshType", typeid(SpecialShape::MeshType)) {
    addPair(SpecialShape::HEAD, "Head");
    addPair(SpecialShape::TORSO, "Torso");
    addPair(SpecialShape::WEDGE, "Wedge");
    // Position and value part ways from here: counted from zero, position 3 is BRICK, whose value
    // is 6, while the value 3 is SPHERE. A position must not be cast to MeshType.
    addPair(SpecialShape::BRICK, "Brick");
    addPair(SpecialShape::SPHERE, "Sphere");
    addPair(SpecialShape::CYLINDER, "Cylinder");
    addPair(SpecialShape::FILE_MESH, "FileMesh");
}
}  // namespace Reflection

namespace {

using namespace Reflection;

const PropertyDescriptor* propMeshType = nullptr;
const PropertyDescriptor* propScale = nullptr;
const PropertyDescriptor* propMeshId = nullptr;
const PropertyDescriptor* propTextureId = nullptr;
const PropertyDescriptor* propVertexColor = nullptr;

}  // namespace

void SpecialShape::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propMeshType = &property<SpecialShape>("MeshType", "Data", &SpecialShape::getMeshType, &SpecialShape::setMeshType,
                                           PropertyFlags::Standard);
    propScale = &property<SpecialShape>("Scale", "Data", &SpecialShape::getScale, &SpecialShape::setScale,
                                        PropertyFlags::Standard);
    propMeshId = &property<SpecialShape>("MeshId", "Data", &SpecialShape::getMeshId, &SpecialShape::setMeshId,
                                         PropertyFlags::Standard);
    propTextureId = &property<SpecialShape>("TextureId", "Data", &SpecialShape::getTextureId,
                                            &SpecialShape::setTextureId, PropertyFlags::Standard);
    propVertexColor = &property<SpecialShape>("VertexColor", "Data", &SpecialShape::getVertexColor,
                                              &SpecialShape::setVertexColor, PropertyFlags::Standard);
}

SpecialShape::SpecialShape() { setName("Mesh"); }

void SpecialShape::setMeshType(MeshType value) {
    if (value == meshType)
        return;
    meshType = value;
    raisePropertyChanged(propMeshType);
}

void SpecialShape::setScale(const V3D::Vector3& value) {
    if (value == scale)
        return;
    scale = value;
    raisePropertyChanged(propScale);
}

// Shared by both id setters; the early return keeps a mesh that already is a FILE_MESH from
// announcing a type change.
void SpecialShape::switchToFileMesh() {
    if (meshType == FILE_MESH)
        return;
    meshType = FILE_MESH;
    raisePropertyChanged(propMeshType);
}

void SpecialShape::setMeshId(const MeshId& value) {
    if (value == meshId)
        return;
    meshId = value;
    raisePropertyChanged(propMeshId);
    // Comes after the MeshId notification, so its listeners still see the former type. Starting at
    // HEAD, a first new id raises MeshId and then MeshType; a second new id raises MeshId alone.
    switchToFileMesh();
}

void SpecialShape::setTextureId(const TextureId& value) {
    if (value == textureId)
        return;
    textureId = value;
    raisePropertyChanged(propTextureId);
    switchToFileMesh();
}

void SpecialShape::setVertexColor(const V3D::Vector3& value) {
    if (value == vertexColor)
        return;
    vertexColor = value;
    raisePropertyChanged(propVertexColor);
}

}  // namespace VNT
