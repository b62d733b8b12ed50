// The process-wide cache store of one generated shape: whole-part meshes by
// surface types and size (N random variations each), and single-face
// meshes for decals and tiled textures. Clearing a store never invalidates
// a mesh held elsewhere: holders keep their own reference and the next
// lookup builds anew.
#pragma once

#include "Rendering/builders/MeshRandom.h"
#include "Rendering/mesh/Mesh.h"

#include "V3D/NormalId.h"

#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace VNT::ViewNew {

// Orders vectors component by component, x first.
struct VectorLess {
    bool operator()(const V3D::Vector3& a, const V3D::Vector3& b) const {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }
    bool operator()(const V3D::Vector2& a, const V3D::Vector2& b) const {
        return std::tie(a.x, a.y) < std::tie(b.x, b.y);
    }
};

template <class T, int N>
class MeshFactory {
public:
    static constexpr int kVariations = N;

    struct Variations {
        std::shared_ptr<T> meshes[N];
    };

    struct DecalKey {
        V3D::Vector3 size;
        int face;
        bool operator<(const DecalKey& o) const {
            return VectorLess()(size, o.size) || (!VectorLess()(o.size, size) && face < o.face);
        }
    };
    struct TextureKey {
        V3D::Vector3 size;
        int face;
        V3D::Vector2 tileSize;
        bool operator<(const TextureKey& o) const {
            if (VectorLess()(size, o.size) || VectorLess()(o.size, size))
                return VectorLess()(size, o.size);
            if (face != o.face)
                return face < o.face;
            return VectorLess()(tileSize, o.tileSize);
        }
    };

    struct Store {
        // Surface types of the six faces, then part size.
        std::map<std::uint32_t, std::map<V3D::Vector3, Variations, VectorLess>> meshes;
        // Guards the whole store, lookups included.
        std::recursive_mutex mutex;
        std::map<DecalKey, RenderBase::MeshRef> decalMeshes;
        std::map<TextureKey, RenderBase::MeshRef> textureMeshes;
        // Whole-part meshes made through this store; never reset.
        std::int32_t meshCount = 0;
    };

    // The shape's store, made once per process on first use.
    static Store& store() {
        // Never destroyed: meshes may still be released during exit.
        static Store* s = new Store;
        return *s;
    }

    // The whole-part mesh of a size and surface key: one of N variations
    // chosen at random, built when its slot is empty. Every 100th build
    // drops the meshes nobody else holds (the new one is kept).
    static std::shared_ptr<T> getMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes) {
        Store& s = store();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        Variations& variations = s.meshes[surfaceTypes][size];
        const int slot = N == 1 ? 0 : meshRandomInRange(0, N - 1);
        std::shared_ptr<T>& mesh = variations.meshes[slot];
        if (!mesh) {
            mesh = std::make_shared<T>(size, surfaceTypes);
            if (++s.meshCount % 100 == 0) {
                const std::shared_ptr<T> keep = mesh;
                purgeUnused();
            }
        }
        return mesh;
    }

    // One face alone, for a decal; not counted as a build.
    static std::shared_ptr<T> getDecalMesh(const V3D::Vector3& size, NormalId face) {
        Store& s = store();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        RenderBase::MeshRef& mesh = s.decalMeshes[DecalKey{size, int(face)}];
        if (!mesh)
            mesh = std::make_shared<T>(size, face);
        return std::static_pointer_cast<T>(mesh);
    }

    // One face tiled at tileSize, for a texture; not counted as a build.
    static std::shared_ptr<T> getTextureMesh(const V3D::Vector3& size, NormalId face, const V3D::Vector2& tileSize) {
        Store& s = store();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        RenderBase::MeshRef& mesh = s.textureMeshes[TextureKey{size, int(face), tileSize}];
        if (!mesh)
            mesh = std::make_shared<T>(size, face, tileSize);
        return std::static_pointer_cast<T>(mesh);
    }

    // Releases every mesh only the store holds; the entries stay.
    static void purgeUnused() {
        Store& s = store();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        for (auto& [key, sizes] : s.meshes)
            for (auto& [size, variations] : sizes)
                for (auto& mesh : variations.meshes)
                    if (mesh && mesh.use_count() == 1)
                        mesh.reset();
        for (auto& [key, mesh] : s.decalMeshes)
            if (mesh && mesh.use_count() == 1)
                mesh.reset();
        for (auto& [key, mesh] : s.textureMeshes)
            if (mesh && mesh.use_count() == 1)
                mesh.reset();
    }

    // Empties the whole-part, decal and texture meshes, in that order.
    static void clear() {
        Store& s = store();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        s.meshes.clear();
        s.decalMeshes.clear();
        s.textureMeshes.clear();
    }
};

}  // namespace VNT::ViewNew
