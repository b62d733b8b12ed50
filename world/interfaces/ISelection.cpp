#include "world/interfaces/ISelection.h"

#include "core/ServiceProvider.h"

namespace VNT {

ISelection* ISelection::find(const Instance* context) {
    static const Name& name = Name::declare("Selection");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    return provider ? dynamic_cast<ISelection*>(provider->findServiceByName(name).get()) : nullptr;
}

}  // namespace VNT
