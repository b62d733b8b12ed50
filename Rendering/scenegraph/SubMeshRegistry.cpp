/*
 * Keeps names and sub-mesh pointers in one vector in order of registration, and searches it
 * linearly. Pointers are stored without ownership and never dereferenced here.
 */
#include "Rendering/scenegraph/SubMeshRegistry.h"

#include <algorithm>

namespace Ogre {

SubMeshRegistry& SubMeshRegistry::instance() {
    static SubMeshRegistry registry;
    return registry;
}

void SubMeshRegistry::add(const std::string& name, const SubMesh* subMesh) {
    // The mutex is recursive, so a caller already holding lock() can call this without deadlock.
    auto held = lock();
    entries_.emplace_back(name, subMesh);
}

bool SubMeshRegistry::remove(const std::string& name) {
    auto held = lock();
    // Names are not checked for uniqueness; only the earliest match is erased.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

std::string SubMeshRegistry::nextName() {
    auto held = lock();
    // Gives sms0, sms1 and so on; removing an entry does not free its number.
    return "sms" + std::to_string(counter_++);
}

std::string SubMeshRegistry::nameOf(const SubMesh* subMesh) const {
    for (const auto& e : entries_)
        if (e.second == subMesh)
            return e.first;
    return std::string();
}

std::vector<std::string> SubMeshRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.first);
    return out;
}

std::vector<const SubMesh*> SubMeshRegistry::subMeshes() const {
    std::vector<const SubMesh*> out;
    // Entries added without a sub-mesh are skipped, so this can be shorter than names().
    for (const auto& e : entries_)
        if (e.second)
            out.push_back(e.second);
    return out;
}

}  // namespace Ogre
