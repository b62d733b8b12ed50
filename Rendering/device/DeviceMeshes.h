// Draws meshes on the OpenGL render device: the vertex pool goes into one
// vertex memory area as four arrays, and each level's pool indices are sent
// as 32-bit indices with the level's primitive.
#pragma once

#include "Rendering/mesh/MeshDevice.h"

#include "GLV3D/RenderDevice.h"
#include "GLV3D/VAR.h"
#include "GLV3D/VARArea.h"

namespace VNT::RenderBase {

class DeviceMeshes : public MeshDevice {
public:
    explicit DeviceMeshes(V3D::RenderDevice& device) : device_(device) {}
    DeviceMeshes(const DeviceMeshes&) = delete;
    DeviceMeshes& operator=(const DeviceMeshes&) = delete;
    virtual ~DeviceMeshes() = default;

    bool uploadVertexArrays(int bytes, const V3D::Vector3* positions, const V3D::Vector3* normals,
                            const V3D::Vector2* texCoords, const V3D::Vector3* auxiliary, int count) override;
    void beginIndexed(bool useTexCoords, bool useAuxiliary) override;
    void sendIndices(int primitive, int count, const std::int32_t* indices) override;
    void endIndexed() override;

private:
    V3D::RenderDevice& device_;
    V3D::VARAreaRef area_;
    V3D::VAR positions_, normals_, texCoords_, auxiliary_;
};

}  // namespace VNT::RenderBase
