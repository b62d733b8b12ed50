// The process-wide cache store of one generated shape: whole-part meshes by
// surface types and size (N random variations each), and single-face
// meshes for decals and tiled textures. Clearing a store never invalidates
// a mesh held elsewhere: holders keep their own reference and the next
// lookup builds anew.
#pragma once

#include "Rendering/mesh/Mesh.h"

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
