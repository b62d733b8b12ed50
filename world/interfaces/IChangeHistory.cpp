/*
 * Looks up the change history by class name through the context's provider; a service of another
 * type gives null.
 */
#include "world/interfaces/IChangeHistory.h"

#include "core/ServiceProvider.h"

namespace VNT {

IChangeHistory* IChangeHistory::find(const Instance* context) {
    static const Name& name = Name::declare("ChangeHistoryService");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    return provider ? dynamic_cast<IChangeHistory*>(provider->findServiceByName(name).get()) : nullptr;
}

}  // namespace VNT
