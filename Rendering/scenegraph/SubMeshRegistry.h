// The process-wide list of the separate sub-meshes the engine's mesh
// services made and have not released, in the order they were made. The
// engine's shut-down reports what is left in it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Ogre {

class SubMeshRegistry {
public:
    static SubMeshRegistry& instance();

    void add(const std::string& name);
    // False when the name is not registered.
    bool remove(const std::string& name);
    std::size_t count() const { return names_.size(); }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
};

}  // namespace Ogre
