/*
 * Answers box and ray queries by passing them to the contact manager of the current workspace's
 * world. The provider is recorded as the service joins or leaves a game, and the workspace is
 * looked up from it again on each query. Without a workspace, the box query adds nothing and the
 * ray query gives the zero vector.
 */
#include "world/services/GeometryService.h"

#include "core/ServiceProvider.h"
#include "physics/collision/ContactManager.h"
#include "physics/geometry/Extents.h"
#include "physics/World.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "world/services/FilterStairs.h"

#include <vector>

namespace VNT {

const char sGeometryService[] = "Geometry";

void GeometryService::registerClass() {
    classDescriptor();
    creator();
}

GeometryService::GeometryService() { setName("Geometry"); }

void GeometryService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    // A service that left its game keeps no way into that game's world.
    provider = newProvider;
}

Workspace* GeometryService::currentWorkspace() const { return provider ? provider->find<Workspace>() : nullptr; }

void GeometryService::getPartsInBox(const V3D::Vector3& low, const V3D::Vector3& high, const Primitive* ignore,
                                    V3D::Array<PartInstance*>& out) {
    Workspace* workspace = currentWorkspace();
    if (!workspace)
        return;
    // The buffer still holds the primitives of the previous query, so it is emptied first.
    scratch.resize(0, false);
    workspace->getWorld()->getContactManager()->getPrimitivesTouchingExtents(Extents(low, high), ignore, scratch);
    for (int i = 0; i < scratch.size(); ++i)
        if (PartInstance* part = PartInstance::fromPrimitive(scratch[i]))
            out.append(part);
}

V3D::Vector3 GeometryService::getHitPoint(const Instance* filterSource, const V3D::Ray& ray) {
    Workspace* workspace = currentWorkspace();
    if (!workspace)
        return V3D::Vector3::zero();
    const FilterStairs filter(filterSource);
    const std::vector<const Primitive*> ignore;
    V3D::Vector3 hitPoint;
    bool inside = false;
    if (workspace->getWorld()->getContactManager()->getHitIgnoring(ray, ignore, &filter, hitPoint, inside))
        return hitPoint;
    // A miss from (0, 10, 0) along (0, -4, 0) gives (0, 6, 0); the result alone does not tell a
    // miss from a hit at that point.
    return ray.origin + ray.direction;
}

}  // namespace VNT
