#include "Rendering/scenegraph/SubMeshRegistry.h"

#include <algorithm>

namespace Ogre {

SubMeshRegistry& SubMeshRegistry::instance()
{
    static SubMeshRegistry registry;
    return registry;
}

void SubMeshRegistry::add(const std::string& name)
{
    names_.push_back(name);
}

bool SubMeshRegistry::remove(const std::string& name)
{
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end())
        return false;
    names_.erase(it);
    return true;
}

}  // namespace Ogre
