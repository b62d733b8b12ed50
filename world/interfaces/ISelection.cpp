/*
 * Finds or creates the selection service of the context's provider, both under one shared class
 * name.
 */
#include "world/interfaces/ISelection.h"

#include "core/ServiceProvider.h"

namespace VNT {

namespace {

const Name& selectionName() {
    static const Name& name = Name::declare("Selection");
    return name;
}

}  // namespace

ISelection* ISelection::find(const Instance* context) {
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    return provider ? dynamic_cast<ISelection*>(provider->findServiceByName(selectionName()).get()) : nullptr;
}

// Unlike find, this has the provider make the service if needed; null remains for no provider or a
// service of another type.
ISelection* ISelection::create(const Instance* context) {
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    if (!provider)
        return nullptr;
    return dynamic_cast<ISelection*>(ServiceProvider::findOrCreateService(provider, selectionName()));
}

}  // namespace VNT
