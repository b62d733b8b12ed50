/*
 * Looks up, creates and tracks the services held as children of a provider. A request climbs from
 * an instance to its nearest provider, takes the service from serviceMap or has a new one made,
 * and parents it there. The child hooks fill the map and announce services, while the descendant
 * hooks tell a descendant which provider it gains or loses. The map is keyed by a name's address,
 * which works because names are interned.
 */
#include "core/ServiceProvider.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/Service.h"

#include <atomic>
#include <stdexcept>

namespace VNT {

const char sServiceProvider[] = "ServiceProvider";

namespace {

bool isService(const Instance* instance) { return dynamic_cast<const Service*>(instance) != nullptr; }

}  // namespace

void ServiceProvider::registerClass() {
    using namespace Reflection;
    classDescriptor();
    // "service" is the older name of "GetService".
    for (const char* name : {"GetService", "service"})
        function<ServiceProvider, std::shared_ptr<Instance>(std::string)>(
            [](ServiceProvider* provider, std::string className) { return provider->getService(className); }, name,
            {{"name"}});
}

std::shared_ptr<Instance> ServiceProvider::getService(const std::string& className) {
    const Name& name = Name::lookup(className);
    // lookup never creates a name, so undeclared text from a caller throws here instead of growing
    // the name table.
    if (name.isNull())
        throw std::runtime_error("'" + className + "' is not a valid Service name");
    return shared_from(findOrCreateService(this, name));
}

Instance* ServiceProvider::findOrCreateService(Instance* context, const Name& className) {
    ServiceProvider* provider = findServiceProvider(context);
    if (!provider)
        return nullptr;
    std::shared_ptr<Instance> service = provider->createChild(className);
    if (!service)
        return nullptr;
    // A service made on demand is no edit of the place.
    KeepDirtyFlag unchanged(dynamic_cast<IDataState*>(provider));
    // Also runs for a service found in the map: onChildRemoving leaves the entry, so one taken out
    // earlier is found again and put back.
    service->setParent(provider);
    return service.get();
}

ServiceProvider* ServiceProvider::findServiceProvider(const Instance* context) {
    // Starts at the context itself, so a provider resolves to itself; a null context gives null.
    for (const Instance* i = context; i; i = i->getParent())
        if (auto* provider = dynamic_cast<ServiceProvider*>(const_cast<Instance*>(i)))
            return provider;
    return nullptr;
}

std::shared_ptr<Instance> ServiceProvider::findServiceByName(const Name& className) const {
    auto it = serviceMap.find(&className);
    return it == serviceMap.end() ? std::shared_ptr<Instance>() : it->second;
}

int ServiceProvider::newServiceIndex() {
    // Starts at -1, so the first index handed out is 0.
    static std::atomic<int> counter{-1};
    return ++counter;
}

void ServiceProvider::clearServices() {
    for (auto& entry : serviceCache)
        entry.reset();
    serviceMap.clear();
}

bool ServiceProvider::askAddChild(const Instance* child) const { return isService(child); }

void ServiceProvider::onDescendantAdded(Instance* descendant) {
    Instance::onDescendantAdded(descendant);
    descendant->onServiceProviderChanged(nullptr, this);
}

void ServiceProvider::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    // The reverse of onDescendantAdded: the descendant hears of the loss before the base class
    // handles the removal.
    descendant->onServiceProviderChanged(this, nullptr);
    Instance::onDescendantRemoving(descendant);
}

void ServiceProvider::onChildAdded(Instance* child) {
    if (!isService(child))
        return;
    const Name& className = child->getClassName();
    if (!className.isNull())
        serviceMap[&className] = shared_from(child);
    // Raised after the map is filled, so a listener can already find the service by its class
    // name.
    Notifier<ServiceProvider, ServiceAdded>::notify(ServiceAdded{shared_from(child)});
}

void ServiceProvider::onChildRemoving(Instance* child) {
    if (serviceMap.count(&child->getClassName()))
        Notifier<ServiceProvider, ServiceRemoving>::notify(ServiceRemoving{shared_from(child)});
}

std::shared_ptr<Instance> ServiceProvider::createChild(const Name& className) {
    if (std::shared_ptr<Instance> service = findServiceByName(className))
        return service;
    return Instance::createChild(className);
}

void ServiceProvider::onListenerAdded(Listener<ServiceProvider, ServiceAdded>* listener) {
    // Replays the services already present to the new listener alone, so it need not join before
    // they are made.
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (isService(child.get()))
                Notifier<ServiceProvider, ServiceAdded>::deliver(listener, ServiceAdded{child});
}

}  // namespace VNT
