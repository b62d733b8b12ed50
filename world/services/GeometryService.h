// The service that answers two questions about the world of its game
// without handing the world out: which parts lie in a box, and where a ray
// first hits something. The character's state machine looks for obstacles
// and probes for stairs with it.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"
#include "V3D/Array.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"

#include <memory>

namespace VNT {

class PartInstance;
class Primitive;
class ServiceProvider;
class Workspace;

extern const char sGeometryService[];

class GeometryService : public DescribedCreatable<GeometryService, Instance, sGeometryService>, public Service {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    GeometryService();

    // Appends the parts whose boxes touch the box spanned by the two
    // corners, leaving out `ignore`; `out` keeps what it held. Not
    // reentrant: the query reuses one buffer (callers hold the game lock).
    void getPartsInBox(const V3D::Vector3& low, const V3D::Vector3& high, const Primitive* ignore,
                       V3D::Array<PartInstance*>& out);
    // The first point where the ray (its direction's length is the reach,
    // at most 5000) meets a part that the stairs filter of `filterSource`
    // accepts; the end of the ray without a hit; (0, 0, 0) outside a game
    // with a workspace.
    V3D::Vector3 getHitPoint(const Instance* filterSource, const V3D::Ray& ray);

protected:
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    // The workspace of the game the service is in, looked up when asked so
    // that a workspace removed from the game is never used afterwards.
    Workspace* currentWorkspace() const;

    ServiceProvider* provider = nullptr;
    V3D::Array<Primitive*> scratch;
};

}  // namespace VNT
