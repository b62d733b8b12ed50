/*
 * Turns mesh levels and shadow boxes into device geometry and ties its lifetime to the slots that
 * hold it. In shared mode the pool must be uploaded first, after which a level adds only an index
 * list to the pool's mesh; in separate mode a level's vertices are copied out and renumbered. The
 * geometry objects placed in the slots undo this in their destructors. Where both locks are
 * needed, the pool lock is taken before the sub-mesh registry's, and new code must keep that order
 * to avoid a deadlock.
 */
#include "Rendering/scenegraph/MeshGeometry.h"

#include "Rendering/mesh/VertexPool.h"
#include "Rendering/scenegraph/MeshServices.h"
#include "Rendering/scenegraph/SubMeshRegistry.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include <OgreAxisAlignedBox.h>
#include <OgreLogManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>

#include <map>

namespace VNT::RenderNew {
namespace {

// The upload passes the address of the first x as a plain float array, so padding inside a vector
// would shift each later vertex.
static_assert(sizeof(V3D::Vector3) == 3 * sizeof(float), "pool positions are tightly packed");
static_assert(sizeof(V3D::Vector2) == 2 * sizeof(float), "pool texture coordinates are tightly packed");

// The one slot for the pool's mesh, made empty on first use and handed out by reference so that
// upload and release can replace it.
Ogre::MeshPtr& sharedMeshSlot() {
    static Ogre::MeshPtr mesh;
    return mesh;
}

// Geometry can be released when the log manager is already gone; the line is then dropped.
void log(const std::string& text) {
    if (auto* manager = Ogre::LogManager::getSingletonPtr())
        manager->logMessage(text, Ogre::LML_NORMAL);
}

// Releases a separate sub-mesh: its bounding sphere and registry entry go.
void releaseSeparate(Ogre::SeparateSubMesh* sub, const char* suffix) {
    // The lock spans the delete and the removal, so another holder of it never finds a registered
    // pointer to a deleted sub-mesh. The name is fetched first because the log line and the
    // removal need it after the object is gone.
    Ogre::SubMeshRegistry& registry = Ogre::SubMeshRegistry::instance();
    auto held = registry.lock();
    const std::string name = registry.nameOf(sub);
    Ogre::eraseSubMeshSphere(sub);
    delete sub;
    log("VNT rm " + name + suffix);
    registry.remove(name);
}

// Owns a level's geometry in one of two forms: a separate sub-mesh, or an index into the shared
// mesh with a reference that keeps that mesh alive.
class LevelGeometry : public RenderBase::SceneGeometry {
public:
    ~LevelGeometry() override {
        if (separate)
            releaseSeparate(separate, "");
        // The emptied sub-mesh stays in the mesh, since taking it out would renumber the later
        // ones and other levels remember theirs by index. Only its index buffer and bounding
        // sphere go.
        if (shared && subMeshIndex >= 0 && size_t(subMeshIndex) < shared->getNumSubMeshes()) {
            auto held = Ogre::SubMeshRegistry::instance().lock();
            Ogre::SubMesh* sub = shared->getSubMesh(unsigned(subMeshIndex));
            delete sub->indexData;
            sub->indexData = nullptr;
            log("VNT rm sm" + std::to_string(subMeshIndex));
            Ogre::eraseSubMeshSphere(sub);
        }
    }

    Ogre::SeparateSubMesh* separate = nullptr;
    Ogre::MeshPtr shared;
    std::int32_t subMeshIndex = -1;
};

// Owns the shadow sub-mesh; its log line differs from a level's by the suffix.
class ShadowGeometry : public RenderBase::SceneGeometry {
public:
    ~ShadowGeometry() override {
        if (subMesh)
            releaseSeparate(subMesh, " shd");
    }
    Ogre::SeparateSubMesh* subMesh = nullptr;
};

// A level without indices arrives with lo at 1e9 and hi at -1e9; it fails the test and yields a
// null box instead of reversed extents.
Ogre::AxisAlignedBox boxOf(const Ogre::Vector3& lo, const Ogre::Vector3& hi) {
    Ogre::AxisAlignedBox box;
    if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)
        box.setExtents(lo, hi);
    return box;
}

}  // namespace

Ogre::MeshPtr sharedMesh() { return sharedMeshSlot(); }

void updateSharedVertexBuffer() {
    RenderBase::VertexPool& pool = RenderBase::VertexPool::instance();
    auto lock = RenderBase::Mesh::lockPool();
    // An empty pool returns with the flag still set, and the addresses of element 0 taken below
    // need at least one vertex.
    if (!pool.bufferDirty || pool.positions.empty())
        return;
    Ogre::VertexArrays arrays;
    arrays.positions = &pool.positions[0].x;
    // The count comes from the positions alone, so the pool's normals and texture coordinates must
    // be at least as long.
    arrays.count = std::int32_t(pool.positions.size());
    arrays.normals = &pool.normals[0].x;
    arrays.texCoords = &pool.texCoords[0].x;
    Ogre::MeshPtr& mesh = sharedMeshSlot();
    if (mesh) {
        // Refilling the existing mesh keeps its sub-meshes, whose indices are pool indices and so
        // stay right as the pool grows. The null extents have the bounds computed from the
        // positions.
        Ogre::MeshServices::setSharedVertexData(*mesh, arrays, nullptr, nullptr);
    } else {
        mesh = Ogre::MeshServices::createSharedMesh("vntvb", "General", arrays, nullptr, nullptr);
        log("create mesh=" + mesh->getName() + "\n");
    }
    // Cleared last, so an upload that throws is tried again on the next call.
    pool.bufferDirty = false;
}

void releaseSharedMesh() {
    Ogre::MeshPtr& mesh = sharedMeshSlot();
    if (!mesh)
        return;
    auto held = Ogre::SubMeshRegistry::instance().lock();
    if (auto* manager = Ogre::MeshManager::getSingletonPtr())
        manager->remove(mesh);
    // The manager's reference went above and this drops the slot's; a level geometry still holding
    // the mesh would keep it alive.
    mesh.reset();
    // The next upload makes the mesh again from the whole pool.
    RenderBase::VertexPool::instance().bufferDirty = true;
}

// Anything but quads is taken as a triangle list, and one or two left-over indices are cut: 8
// indices give 6.
std::vector<std::int32_t> triangleIndices(const RenderBase::Mesh::Level& level) {
    std::vector<std::int32_t> out;
    if (level.primitive == RenderBase::Mesh::kQuads)
        RenderBase::Mesh::quadsToTriangles(level.indices, out);
    else
        out.assign(level.indices.begin(), level.indices.end() - std::ptrdiff_t(level.indices.size() % 3));
    return out;
}

void makeHWSubMesh(RenderBase::Mesh::Level& level, Ogre::AxisAlignedBox& boxOut) {
    // Returns before boxOut is written, so the caller's box keeps its old value.
    if (!level.needsBuild) {
        log("VNT makeHWSubMesh: should not be here");
        return;
    }
    auto lock = RenderBase::Mesh::lockPool();
    const std::vector<std::int32_t> triangles = triangleIndices(level);
    Ogre::MeshPtr mesh = sharedMeshSlot();
    // Before the first upload, or without a whole triangle, nothing is made and needsBuild stays
    // true for a later try; the box is still computed.
    if (mesh && !triangles.empty()) {
        std::vector<std::uint32_t> indices(triangles.begin(), triangles.end());
        Ogre::SubMesh* sub =
            Ogre::MeshServices::createSharedSubMesh(*mesh, nullptr, indices.data(), std::int32_t(indices.size() / 3));
        if (sub) {
            auto geometry = std::make_unique<LevelGeometry>();
            geometry->shared = mesh;
            // New sub-meshes are appended, so the last index is this one: with 4 present before,
            // it gets 4.
            geometry->subMeshIndex = std::int32_t(mesh->getNumSubMeshes()) - 1;
            level.subMeshIndex = geometry->subMeshIndex;
            level.sceneGeometry = std::move(geometry);
            level.needsBuild = false;
        }
    }
    Ogre::Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (std::int32_t index : level.indices) {
        const V3D::Vector3& p = RenderBase::Mesh::getVertex(index);
        lo.makeFloor(Ogre::Vector3(p.x, p.y, p.z));
        hi.makeCeil(Ogre::Vector3(p.x, p.y, p.z));
    }
    boxOut = boxOf(lo, hi);
}

// Makes the level independent of the shared mesh by copying just the vertices it uses.
void makeSeparateSubMesh(RenderBase::Mesh::Level& level, bool use32BitIndices, Ogre::AxisAlignedBox& boxOut) {
    auto lock = RenderBase::Mesh::lockPool();
    // Local numbering in order of first appearance.
    std::map<std::int32_t, std::int32_t> local;
    std::vector<std::int32_t> poolIndices;
    // emplace refuses a repeated index, so each vertex is copied once: 70, 12, 70, 31 gives the
    // pool list 70, 12, 31 and the local numbers 0, 1, 0, 2.
    for (std::int32_t index : level.indices)
        if (local.emplace(index, std::int32_t(poolIndices.size())).second)
            poolIndices.push_back(index);
    const std::vector<std::int32_t> triangles = triangleIndices(level);
    const std::int32_t count = std::int32_t(poolIndices.size());
    std::vector<float> positions, normals, texCoords;
    positions.reserve(size_t(count) * 3);
    normals.reserve(size_t(count) * 3);
    texCoords.reserve(size_t(count) * 2);
    for (std::int32_t index : poolIndices) {
        const V3D::Vector3& p = RenderBase::Mesh::getVertex(index);
        const V3D::Vector3& n = RenderBase::Mesh::getNormal(index);
        const V3D::Vector2& t = RenderBase::Mesh::getTexCoord(index);
        positions.insert(positions.end(), {p.x, p.y, p.z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
        texCoords.insert(texCoords.end(), {t.x, t.y});
    }
    // A 16-bit list can reach only 65536 vertices; a larger level keeps
    // 32-bit indices rather than drawing wrapped ones.
    const bool wide = use32BitIndices || count > 65536;
    std::vector<std::uint16_t> narrow;
    std::vector<std::uint32_t> broad;
    for (std::int32_t index : triangles) {
        // Triangle indices are drawn from the level's own, so the lookup finds an entry and does
        // not insert a new one.
        const std::int32_t l = local[index];
        if (wide)
            broad.push_back(std::uint32_t(l));
        else
            narrow.push_back(std::uint16_t(l));
    }
    // The arrays are borrowed only for the call below, which writes them into device buffers
    // before these vectors go.
    Ogre::VertexArrays arrays;
    arrays.positions = positions.data();
    arrays.count = count;
    arrays.normals = normals.data();
    arrays.texCoords = texCoords.data();
    Ogre::Vector3 lo, hi;
    auto geometry = std::make_unique<LevelGeometry>();
    // Exactly one index pointer is non-null, and that choice tells the service the index width.
    geometry->separate =
        Ogre::MeshServices::createSeparateSubMesh(arrays, wide ? nullptr : narrow.data(), wide ? broad.data() : nullptr,
                                                  std::int32_t(triangles.size() / 3), lo, hi);
    level.sceneGeometry = std::move(geometry);
    boxOut = boxOf(lo, hi);
    level.needsBuild = false;
}

// Needs no pool lock because it reads the mesh's own shadow arrays. The extents returned are not
// used here; the sub-mesh keeps its own box.
void makeShadowSubMesh(RenderBase::Mesh& mesh) {
    if (mesh.shadowIndices.empty() || mesh.shadowVertices.empty())
        return;
    Ogre::VertexArrays arrays;
    arrays.positions = &mesh.shadowVertices[0].x;
    arrays.count = std::int32_t(mesh.shadowVertices.size());
    Ogre::Vector3 lo, hi;
    auto geometry = std::make_unique<ShadowGeometry>();
    geometry->subMesh = Ogre::MeshServices::createSeparateSubMesh(arrays, mesh.shadowIndices.data(), nullptr,
                                                                  std::int32_t(mesh.shadowIndices.size() / 3), lo, hi);
    mesh.shadowSceneGeometry = std::move(geometry);
}

// Null for an empty slot, for geometry of another type and for a level made in the shared mesh.
Ogre::SeparateSubMesh* separateSubMeshOf(const RenderBase::Mesh::Level& level) {
    auto* geometry = dynamic_cast<LevelGeometry*>(level.sceneGeometry.get());
    return geometry ? geometry->separate : nullptr;
}

Ogre::SeparateSubMesh* shadowSubMeshOf(const RenderBase::Mesh& mesh) {
    auto* geometry = dynamic_cast<ShadowGeometry*>(mesh.shadowSceneGeometry.get());
    return geometry ? geometry->subMesh : nullptr;
}

}  // namespace VNT::RenderNew
