#include "world/interfaces/ISelection.h"

#include "core/ServiceProvider.h"

namespace VNT {

std::shared_ptr<Instance> ISelection::findService(const Instance* context) {
    static const Name& name = Name::declare("Selection");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    std::shared_ptr<Instance> service = provider ? provider->findServiceByName(name) : nullptr;
    return dynamic_cast<ISelection*>(service.get()) ? service : nullptr;
}

ISelection* ISelection::find(const Instance* context) { return dynamic_cast<ISelection*>(findService(context).get()); }

}  // namespace VNT
