/*
 * Builds the library's vertex, index and sub-mesh objects from plain arrays. Both kinds of
 * geometry go through createVertexData and filledIndexData, which copy the caller's arrays into
 * static device buffers. Shared sub-meshes then hang in a mesh that owns them, while separate ones
 * belong to the caller and are listed in the registry by a generated name. Creation of meshes and
 * sub-meshes runs under the registry's lock.
 */
#include "Rendering/scenegraph/MeshServices.h"

#include "Rendering/scenegraph/SubMeshRegistry.h"

#include <OgreHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreMeshManager.h>

#include <memory>
#include <vector>

namespace Ogre {

// Makes the library read this sub-mesh's own vertexData, as it has no parent mesh to share
// vertices with.
SeparateSubMesh::SeparateSubMesh() { useSharedVertices = false; }

// The base class frees the vertex and index data, which leaves the edge list to this one.
SeparateSubMesh::~SeparateSubMesh() { delete edgeData; }

void SeparateSubMesh::buildEdgeList() {
    if (edgeListBuilt)
        return;
    // Set before the work starts, so a build that throws is not repeated on the next call.
    edgeListBuilt = true;
    // Must come before the builder reads the vertices, because it replaces the position buffer
    // with one laid out for shadow volumes.
    vertexData->prepareForShadowVolume();
    EdgeListBuilder builder;
    builder.addVertexData(vertexData);
    builder.addIndexData(indexData, 0, operationType);
    edgeData = builder.build();
}

namespace MeshServices {
namespace {

// Writes the whole buffer, so data must hold count * elementSize bytes: 100 positions of 12 bytes
// need 1200.
HardwareVertexBufferSharedPtr filledBuffer(size_t elementSize, std::int32_t count, const void* data) {
    HardwareVertexBufferSharedPtr buffer = HardwareBufferManager::getSingleton().createVertexBuffer(
        elementSize, size_t(count), HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
    buffer->writeData(0, buffer->getSizeInBytes(), data, true);
    return buffer;
}

// The 16-bit list wins when both are given; with it null, the 32-bit list must hold triangles * 3
// entries. The caller owns the result.
IndexData* filledIndexData(const std::uint16_t* indices16, const std::uint32_t* indices32, std::int32_t triangles) {
    const bool narrow = indices16 != nullptr;
    const size_t count = size_t(triangles) * 3;
    HardwareIndexBufferSharedPtr buffer = HardwareBufferManager::getSingleton().createIndexBuffer(
        narrow ? HardwareIndexBuffer::IT_16BIT : HardwareIndexBuffer::IT_32BIT, count,
        HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
    buffer->writeData(0, buffer->getSizeInBytes(), narrow ? static_cast<const void*>(indices16) : indices32, true);
    auto* data = new IndexData();
    data->indexBuffer = buffer;
    data->indexStart = 0;
    data->indexCount = count;
    return data;
}

// The box of the extents; null for reversed extents (no positions).
AxisAlignedBox boxOf(const Vector3& lo, const Vector3& hi) {
    AxisAlignedBox box;
    if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)
        box.setExtents(lo, hi);
    return box;
}

void setBounds(Mesh& mesh, const VertexArrays& arrays, const Vector3* min, const Vector3* max) {
    Vector3 lo, hi;
    // Given extents count only as a pair; with either one null they are measured from the
    // positions.
    if (min && max) {
        lo = *min;
        hi = *max;
    } else {
        extentsOf(arrays.positions, arrays.count, lo, hi);
    }
    mesh._setBounds(boxOf(lo, hi), true);
    // Half the box's diagonal: extents (0, 0, 0) to (6, 8, 0) give 10 * 0.5 = 5.
    mesh._setBoundingSphereRadius((hi - lo).length() * 0.5f);
}

}  // namespace

// Starts from reversed extents that the first vertex replaces; a count of 0 leaves them reversed,
// which boxOf turns into a null box.
void extentsOf(const float* positions, std::int32_t count, Vector3& min, Vector3& max) {
    min = Vector3(1e9f, 1e9f, 1e9f);
    max = Vector3(-1e9f, -1e9f, -1e9f);
    for (std::int32_t i = 0; i < count; ++i) {
        const Vector3 p(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
        min.makeFloor(p);
        max.makeCeil(p);
    }
}

VertexData* createVertexData(const VertexArrays& arrays) {
    // Frees the half-built data if a buffer cannot be made; the caller owns it after the release
    // at the end.
    std::unique_ptr<VertexData> data(new VertexData());
    data->vertexStart = 0;
    data->vertexCount = size_t(arrays.count);
    VertexDeclaration* declaration = data->vertexDeclaration;
    VertexBufferBinding* binding = data->vertexBufferBinding;
    // Sources are numbered in the order they are present, not by meaning: normals get source 1
    // without colours and 2 with them.
    unsigned short source = 0;
    declaration->addElement(source, 0, VET_FLOAT3, VES_POSITION);
    binding->setBinding(source, filledBuffer(sizeof(float) * 3, arrays.count, arrays.positions));
    if (arrays.colours) {
        ++source;
        // Four floats a vertex are packed into one 32-bit value, so the buffer's element is 4
        // bytes, not 16.
        std::vector<std::uint32_t> packed(size_t(arrays.count));
        for (std::int32_t i = 0; i < arrays.count; ++i) {
            const float* c = arrays.colours + i * 4;
            packed[size_t(i)] = VertexElement::convertColourValue(ColourValue(c[0], c[1], c[2], c[3]), VET_COLOUR_ABGR);
        }
        declaration->addElement(source, 0, VET_COLOUR_ABGR, VES_DIFFUSE);
        binding->setBinding(source, filledBuffer(sizeof(std::uint32_t), arrays.count, packed.data()));
    }
    if (arrays.normals) {
        ++source;
        declaration->addElement(source, 0, VET_FLOAT3, VES_NORMAL);
        binding->setBinding(source, filledBuffer(sizeof(float) * 3, arrays.count, arrays.normals));
    }
    if (arrays.texCoords) {
        ++source;
        declaration->addElement(source, 0, VET_FLOAT2, VES_TEXTURE_COORDINATES, 0);
        binding->setBinding(source, filledBuffer(sizeof(float) * 2, arrays.count, arrays.texCoords));
    }
    return data.release();
}

void setSharedVertexData(Mesh& mesh, const VertexArrays& arrays, const Vector3* min, const Vector3* max) {
    delete mesh.sharedVertexData;
    // Should the creation below throw, the mesh is left with null rather than a pointer to freed
    // data that its destructor would delete again.
    mesh.sharedVertexData = nullptr;
    mesh.sharedVertexData = createVertexData(arrays);
    setBounds(mesh, arrays, min, max);
}

MeshPtr createSharedMesh(const String& name, const String& group, const VertexArrays& arrays, const Vector3* min,
                         const Vector3* max) {
    auto held = SubMeshRegistry::instance().lock();
    MeshPtr mesh = MeshManager::getSingleton().createManual(name, group);
    setSharedVertexData(*mesh, arrays, min, max);
    setBounds(*mesh, arrays, min, max);
    // Loaded last, when the vertices and bounds are in place.
    mesh->load(false);
    return mesh;
}

SubMesh* createSharedSubMesh(Mesh& mesh, const std::uint16_t* indices16, const std::uint32_t* indices32,
                             std::int32_t triangles) {
    auto held = SubMeshRegistry::instance().lock();
    // Built before the sub-mesh is added, so a failed buffer leaves no unfinished sub-mesh in the
    // mesh.
    std::unique_ptr<IndexData> indexData(filledIndexData(indices16, indices32, triangles));
    SubMesh* sub = mesh.createSubMesh();
    sub->useSharedVertices = true;
    // A new sub-mesh comes with an empty index data object, which would leak if merely
    // overwritten.
    delete sub->indexData;
    sub->indexData = indexData.release();
    return sub;
}

SeparateSubMesh* createSeparateSubMesh(const VertexArrays& arrays, const std::uint16_t* indices16,
                                       const std::uint32_t* indices32, std::int32_t triangles, Vector3& minOut,
                                       Vector3& maxOut) {
    SubMeshRegistry& registry = SubMeshRegistry::instance();
    // Held from naming to adding, so two threads cannot take the same name.
    auto held = registry.lock();
    std::unique_ptr<SeparateSubMesh> sub(new SeparateSubMesh());
    sub->vertexData = createVertexData(arrays);
    delete sub->indexData;
    sub->indexData = filledIndexData(indices16, indices32, triangles);
    extentsOf(arrays.positions, arrays.count, minOut, maxOut);
    sub->box = boxOf(minOut, maxOut);
    sub->boundingRadius = ((maxOut - minOut) * 0.5f).length();
    const std::string name = registry.nextName();
    // The registry gets a bare pointer while the caller gets ownership, so whoever deletes the
    // sub-mesh must also remove its entry.
    registry.add(name, sub.get());
    LogManager::getSingleton().logMessage("VNT cr " + name, LML_NORMAL);
    return sub.release();
}

}  // namespace MeshServices
}  // namespace Ogre
