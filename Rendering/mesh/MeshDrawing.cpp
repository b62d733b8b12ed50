// Drawing meshes through a render device: the pool is uploaded whole, and
// only when a vertex was added since the last upload.
#include "Rendering/mesh/Mesh.h"
#include "Rendering/mesh/MeshDevice.h"
#include "Rendering/mesh/VertexPool.h"

namespace VNT::RenderBase {

void Mesh::uploadVertexArrays(MeshDevice& device) {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    if (!pool.arraysDirty)
        return;
    const int count = int(pool.positions.size());
    const int bytes = count * 44 + 1024;
    if (device.uploadVertexArrays(bytes, pool.positions.data(), pool.normals.data(), pool.texCoords.data(),
                                  pool.auxiliary.data(), count))
        pool.arraysDirty = false;
}

bool Mesh::beginDraw(MeshDevice& device, bool useTexCoords, bool useAuxiliary) {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    uploadVertexArrays(device);
    if (pool.arraysDirty)
        return false;
    device.beginIndexed(useTexCoords, useAuxiliary);
    pool.drawing = true;
    return true;
}

void Mesh::drawLevel(const LevelRef& level, MeshDevice& device) {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    // A level made after the upload may use vertices the device lacks.
    if (pool.arraysDirty || !level || level->indices.empty())
        return;
    device.sendIndices(level->primitive, int(level->indices.size()), level->indices.data());
}

void Mesh::endDraw(MeshDevice& device) {
    // Closes what beginDraw opened, also when a vertex was added meanwhile
    // on another thread: the device must not stay in indexed drawing.
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    if (pool.drawing)
        device.endIndexed();
    pool.drawing = false;
}

}  // namespace VNT::RenderBase
