// What drawing meshes needs of the render device: the whole vertex pool
// uploaded into vertex memory as four arrays, then indexed drawing of each
// level's pool indices. The OpenGL device implements it; tests record it.
#pragma once

#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT::RenderBase {

class MeshDevice {
public:
    // Makes a vertex-array area of `bytes` and copies in, in this order, the
    // positions, normals, texture coordinates and auxiliary vectors of the
    // count pool vertices, each as an array of its own; false when it could
    // not (the pool then stays to be uploaded).
    virtual bool uploadVertexArrays(int bytes, const V3D::Vector3* positions, const V3D::Vector3* normals,
                                    const V3D::Vector2* texCoords, const V3D::Vector3* auxiliary, int count) = 0;
    // Opens indexed drawing with the positions and normals bound, the
    // texture coordinates as set 0 and the auxiliary vectors as set 2 when
    // asked.
    virtual void beginIndexed(bool useTexCoords, bool useAuxiliary) = 0;
    // Draws count indices with the device's primitive code.
    virtual void sendIndices(int primitive, int count, const std::int32_t* indices) = 0;
    virtual void endIndexed() = 0;

protected:
    ~MeshDevice() = default;
};

}  // namespace VNT::RenderBase
