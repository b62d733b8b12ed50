// An object's Guid and its entry in the process-wide Guid registry. An
// object enters the registry when its identity first travels to or from a
// network peer, and leaves it when it is destroyed.
#pragma once

#include "core/Guid.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace VNT {

template <class T>
class GuidItem {
public:
    const Guid& getGuid() const { return guid; }
    bool isGuidRegistered() const { return registered; }

    // Enters this object in the registry under its Guid (once). An object
    // already registered under the same Guid is displaced.
    void registerGuid() {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (registered)
            return;
        self = static_cast<T*>(this);
        r.items[guid] = self;
        registered = true;
    }

    void unregisterGuid() {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        unregisterLocked(r);
    }

    // Rebinds this object to an identity chosen by a peer.
    void assignGuid(const Guid& newGuid) {
        {
            Registry& r = registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            unregisterLocked(r);
            if (assigned)
                forgetHolder(guid.getScope());
            guid = newGuid;
            assigned = true;
            ++guidScopeHolders()[guid.getScope()];
            self = static_cast<T*>(this);
            r.items[guid] = self;
            registered = true;
        }
        static_cast<T*>(this)->onGuidAssigned();
    }

    // The registered object of a Guid, or empty. The object is taken while
    // the registry is locked, so it cannot be one that is being destroyed.
    static std::shared_ptr<T> lookup(const Guid& guid) {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.items.find(guid);
        return it == r.items.end() ? std::shared_ptr<T>() : it->second->weak_from_this().lock();
    }

    // How many objects hold an identity of the scope that a peer chose
    // (through assignGuid). A scope name that is not in the name
    // dictionary may be freed only when none does.
    static std::size_t holdersOf(const Name* scope) {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = guidScopeHolders().find(scope);
        return it == guidScopeHolders().end() ? 0 : it->second;
    }

    static std::size_t registeredCount() {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        return r.items.size();
    }

protected:
    GuidItem() = default;
    // The owning class unregisters first thing in its own destructor, so that
    // a lookup never meets a half-destroyed object; this is the last guard.
    ~GuidItem() {
        unregisterGuid();
        if (assigned) {
            std::lock_guard<std::mutex> lock(registry().mutex);
            forgetHolder(guid.getScope());
        }
    }
    GuidItem(const GuidItem&) = delete;
    GuidItem& operator=(const GuidItem&) = delete;

private:
    struct Registry {
        std::mutex mutex;
        std::map<Guid, T*> items;
    };

    // Made on first use and kept until the process ends, so that objects
    // destroyed at exit can still leave it.
    static Registry& registry() {
        static Registry* r = new Registry;
        return *r;
    }

    // Per scope, the objects whose identity a peer chose; under the
    // registry's mutex.
    static std::map<const Name*, std::size_t>& guidScopeHolders() {
        static auto* holders = new std::map<const Name*, std::size_t>;
        return *holders;
    }

    static void forgetHolder(const Name* scope) {
        auto it = guidScopeHolders().find(scope);
        if (it != guidScopeHolders().end() && --it->second == 0)
            guidScopeHolders().erase(it);
    }

    void unregisterLocked(Registry& r) {
        if (!registered)
            return;
        auto it = r.items.find(guid);
        if (it != r.items.end() && it->second == self)
            r.items.erase(it);
        registered = false;
    }

    bool registered = false;
    bool assigned = false;  // guid was chosen by a peer and is counted in guidScopeHolders
    Guid guid;
    T* self = nullptr;  // this object as registered; compared, never followed, on the way out
};

}  // namespace VNT
