/*
 * Holds one vertex pool in a vertex memory area and draws index lists from it. A successful
 * uploadVertexArrays has to come first; then beginIndexed binds the arrays, sendIndices may run
 * once per level, and endIndexed closes the group. The four arrays and their area are replaced or
 * dropped together.
 */
#include "Rendering/device/DeviceMeshes.h"

#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

namespace VNT::RenderBase {

bool DeviceMeshes::uploadVertexArrays(int bytes, const V3D::Vector3* positions, const V3D::Vector3* normals,
                                      const V3D::Vector2* texCoords, const V3D::Vector3* auxiliary, int count) {
    // The previous arrays are carved from the area being replaced.
    positions_ = normals_ = texCoords_ = auxiliary_ = V3D::VAR();
    // Released before the new area is created, so this object never holds two at once; a failed
    // upload therefore loses the previous mesh too.
    area_.reset();
    area_ = V3D::VARArea::create(bytes, 0);
    if (!area_)
        return false;
    positions_ = V3D::VAR(positions, count, area_, GL_FLOAT, int(sizeof(V3D::Vector3)));
    normals_ = V3D::VAR(normals, count, area_, GL_FLOAT, int(sizeof(V3D::Vector3)));
    texCoords_ = V3D::VAR(texCoords, count, area_, GL_FLOAT, int(sizeof(V3D::Vector2)));
    auxiliary_ = V3D::VAR(auxiliary, count, area_, GL_FLOAT, int(sizeof(V3D::Vector3)));
    const bool ok = positions_.valid() && normals_.valid() && texCoords_.valid() && auxiliary_.valid();
    // All or nothing: one array that does not fit clears the other three and the area.
    if (!ok) {
        positions_ = normals_ = texCoords_ = auxiliary_ = V3D::VAR();
        area_.reset();
    }
    return ok;
}

void DeviceMeshes::beginIndexed(bool useTexCoords, bool useAuxiliary) {
    device_.beginIndexedPrimitives();
    device_.setVertexArray(positions_);
    device_.setNormalArray(normals_);
    if (useTexCoords)
        device_.setTexCoordArray(0, texCoords_);
    // The auxiliary vectors travel as texture coordinates of unit 2; unit 1 is not set here.
    if (useAuxiliary)
        device_.setTexCoordArray(2, auxiliary_);
}

void DeviceMeshes::sendIndices(int primitive, int count, const std::int32_t* indices) {
    // primitive is cast unchecked, so it must already be a RenderDevice::Primitive value. Indices
    // must not be negative: -1 would be sent as 4294967295.
    device_.sendIndices(static_cast<V3D::RenderDevice::Primitive>(primitive), count,
                        reinterpret_cast<const std::uint32_t*>(indices));
}

void DeviceMeshes::endIndexed() { device_.endIndexedPrimitives(); }

}  // namespace VNT::RenderBase
