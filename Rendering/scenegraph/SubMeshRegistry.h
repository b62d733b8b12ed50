// The process-wide list of the separate sub-meshes the engine's mesh
// services made and have not released, in the order they were made, with
// the name each was given. The engine's shut-down reports what is left in
// it. Creation and removal of scene-graph sub-meshes run under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Ogre {

class SubMesh;

class SubMeshRegistry {
public:
    static SubMeshRegistry& instance();

    // Held by every creation and removal of a scene-graph sub-mesh.
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock<std::recursive_mutex>(mutex_); }

    void add(const std::string& name, const SubMesh* subMesh = nullptr);
    // False when the name is not registered.
    bool remove(const std::string& name);
    // "sms" and the counter, which then counts on.
    std::string nextName();
    // The name a sub-mesh was registered under; empty when it is not.
    std::string nameOf(const SubMesh* subMesh) const;
    std::size_t count() const { return entries_.size(); }
    std::vector<std::string> names() const;
    // The registered sub-meshes (those registered with one), in order.
    std::vector<const SubMesh*> subMeshes() const;

private:
    std::vector<std::pair<std::string, const SubMesh*>> entries_;
    std::int32_t counter_ = 0;
    std::recursive_mutex mutex_;
};

}  // namespace Ogre
