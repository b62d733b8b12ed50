/*
 * Adds up the sizes the library reports for its textures and buffers. Textures take one question
 * to their manager; buffers take two walks, first over the registered separate sub-meshes and then
 * over the mesh manager's meshes, with the bytesOf helpers turning absent data into 0.
 */
#include "Rendering/scenegraph/EngineMemory.h"

#include "Rendering/scenegraph/SubMeshRegistry.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>
#include <OgreTextureManager.h>
#include <OgreVertexIndexData.h>

namespace Ogre {

namespace {

// With one buffer per element, 100 vertices of position, normal and texture coordinate give 1200 +
// 1200 + 800 = 3200 bytes.
std::uint64_t bytesOf(const VertexData* data) {
    std::uint64_t bytes = 0;
    if (data && data->vertexBufferBinding)
        for (const auto& binding : data->vertexBufferBinding->getBindings())
            if (binding.second)
                bytes += binding.second->getSizeInBytes();
    return bytes;
}

// A shared sub-mesh whose level was released stays in its mesh with null index data and counts as
// 0 here.
std::uint64_t bytesOf(const IndexData* data) {
    return data && data->indexBuffer ? data->indexBuffer->getSizeInBytes() : 0;
}

}  // namespace

std::uint64_t engineTextureBytes() {
    TextureManager* textures = TextureManager::getSingletonPtr();
    return textures ? textures->getMemoryUsage() : 0;
}

std::uint64_t engineVertexBytes() {
    MeshManager* meshes = MeshManager::getSingletonPtr();
    if (!meshes)
        return 0;
    std::uint64_t bytes = 0;
    // The parts' geometry: sub-meshes of their own, outside any mesh.
    {
        // Separate sub-meshes are deleted under this same lock, so holding it for the walk keeps
        // the registered pointers valid.
        SubMeshRegistry& registry = SubMeshRegistry::instance();
        auto held = registry.lock();
        for (const SubMesh* sub : registry.subMeshes())
            bytes += bytesOf(sub->vertexData) + bytesOf(sub->indexData);
    }
    ResourceManager::ResourceMapIterator it = meshes->getResourceIterator();
    while (it.hasMoreElements()) {
        const Mesh* mesh = static_cast<const Mesh*>(it.getNext().get());
        bytes += bytesOf(mesh->sharedVertexData);
        for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i) {
            const SubMesh* sub = mesh->getSubMesh(i);
            if (!sub->useSharedVertices)
                bytes += bytesOf(sub->vertexData);
            bytes += bytesOf(sub->indexData);
        }
    }
    return bytes;
}

}  // namespace Ogre
