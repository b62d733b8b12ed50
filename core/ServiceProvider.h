// An instance that holds the services of one world as its children, one per
// class, found by class name and created on first request. It also tells
// every instance that enters or leaves its subtree which provider it now
// belongs to.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/KeepDirtyFlag.h"

#include <map>
#include <string>
#include <vector>

namespace VNT {

struct Closing {};
struct ServiceAdded {
    std::shared_ptr<Instance> service;
};
struct ServiceRemoving {
    std::shared_ptr<Instance> service;
};

extern const char sServiceProvider[];

class ServiceProvider : public DescribedNonCreatable<ServiceProvider, Instance, sServiceProvider>,
                        public Notifier<ServiceProvider, Closing>,
                        public Notifier<ServiceProvider, ServiceAdded>,
                        public Notifier<ServiceProvider, ServiceRemoving> {
public:
    using Instance::addListener;
    using Instance::removeListener;
    using Notifier<ServiceProvider, Closing>::addListener;
    using Notifier<ServiceProvider, ServiceAdded>::addListener;
    using Notifier<ServiceProvider, ServiceRemoving>::addListener;
    using Notifier<ServiceProvider, Closing>::removeListener;
    using Notifier<ServiceProvider, ServiceAdded>::removeListener;
    using Notifier<ServiceProvider, ServiceRemoving>::removeListener;

    // Declares the class and its reflected members; called by the library's
    // registration.
    static void registerClass();

    ServiceProvider() = default;

    // The service of a class name, created and parented here on first
    // request. Throws std::runtime_error "'%s' is not a valid Service name"
    // for a text that was never declared as a name; empty for a declared
    // name that no creator makes.
    std::shared_ptr<Instance> getService(const std::string& className);

    // The provider at or above the instance asks its createChild for the
    // class and parents the result to itself. Null when there is no
    // provider on the way or nothing was made.
    static Instance* findOrCreateService(Instance* context, const Name& className);
    // The instance itself or its nearest ancestor that is a provider.
    static ServiceProvider* findServiceProvider(const Instance* context);

    std::shared_ptr<Instance> findServiceByName(const Name& className) const;

    // The service of class T, or null when this provider never had one.
    template <class T>
    T* find();
    // The service of class T, made and parented here when missing.
    template <class T>
    T* create();
    // The same, starting from any instance below a provider (null when
    // there is none).
    template <class T>
    static T* find(const Instance* context) {
        ServiceProvider* provider = findServiceProvider(context);
        return provider ? provider->find<T>() : nullptr;
    }
    template <class T>
    static T* create(const Instance* context) {
        ServiceProvider* provider = findServiceProvider(context);
        return provider ? provider->create<T>() : nullptr;
    }

    // The next process-wide service slot: 0, 1, 2, ... in order of first
    // use, the same in every provider.
    static int newServiceIndex();

    void clearServices();

    bool askAddChild(const Instance* child) const override;
    void onDescendantAdded(Instance* descendant) override;
    void onDescendantRemoving(const std::shared_ptr<Instance>& descendant) override;
    void onChildAdded(Instance* child) override;
    void onChildRemoving(Instance* child) override;
    std::shared_ptr<Instance> createChild(const Name& className) override;

protected:
    void onListenerAdded(Listener<ServiceProvider, ServiceAdded>* listener) override;

private:
    template <class T>
    static std::size_t serviceSlot() {
        static const int slot = newServiceIndex();
        return static_cast<std::size_t>(slot);
    }

    std::vector<std::shared_ptr<Instance>> serviceCache;  // by service slot
    std::map<const Name*, std::shared_ptr<Instance>> serviceMap;
};

template <class T>
T* ServiceProvider::find() {
    const std::size_t slot = serviceSlot<T>();
    if (serviceCache.size() < slot + 1)
        serviceCache.resize(slot + 1);
    else if (serviceCache[slot])
        return static_cast<T*>(serviceCache[slot].get());
    auto it = serviceMap.find(&T::className());
    if (it == serviceMap.end())
        return nullptr;
    T* service = dynamic_cast<T*>(it->second.get());
    if (service)
        serviceCache[slot] = it->second;
    return service;
}

template <class T>
T* ServiceProvider::create() {
    if (T* found = find<T>())
        return found;
    std::shared_ptr<T> service = Creatable<Instance>::createInstance<T>();
    serviceCache[serviceSlot<T>()] = service;
    // A service made on demand is no edit of the place.
    KeepDirtyFlag unchanged(dynamic_cast<IDataState*>(this));
    service->setParent(this);
    return service.get();
}

}  // namespace VNT
