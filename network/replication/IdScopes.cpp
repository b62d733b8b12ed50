#include "network/replication/IdScopes.h"

#include "core/Instance.h"
#include "core/Name.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace VNT {
namespace Network {

namespace {

struct Scope {
    std::shared_ptr<const Name> name;
    std::size_t connections = 0;
};

struct Pool {
    std::mutex mutex;
    std::map<std::string, Scope> scopes;
    // Texts no connection holds whose names instances still carry.
    std::set<std::string> carried;
};

// Lives to the end of the process: connections may close during exit.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

// Frees the scope when nothing holds or carries it; true when freed.
bool freeIfUnused(Pool& p, std::map<std::string, Scope>::iterator it) {
    if (it->second.connections != 0 || GuidItem<Instance>::holdersOf(it->second.name.get()) != 0)
        return false;
    p.scopes.erase(it);
    return true;
}

// Scopes whose last carrying instances have gone since the last look.
void sweepCarried(Pool& p) {
    for (auto text = p.carried.begin(); text != p.carried.end();) {
        auto it = p.scopes.find(*text);
        if (it == p.scopes.end() || it->second.connections != 0 || freeIfUnused(p, it))
            text = p.carried.erase(text);
        else
            ++text;
    }
}

}  // namespace

const Name* IdScopes::acquire(const std::string& text) {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    sweepCarried(p);
    Scope& scope = p.scopes[text];
    if (!scope.name)
        scope.name = Name::makeUnlisted(text);
    ++scope.connections;
    return scope.name.get();
}

void IdScopes::release(const Name* scope) {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.scopes.find(scope->toString());
    if (it == p.scopes.end() || it->second.name.get() != scope)
        return;
    if (it->second.connections > 0)
        --it->second.connections;
    if (it->second.connections == 0) {
        const std::string text = it->first;
        if (!freeIfUnused(p, it))
            p.carried.insert(text);
    }
    sweepCarried(p);
}

std::size_t IdScopes::count() {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    sweepCarried(p);
    return p.scopes.size();
}

}  // namespace Network
}  // namespace VNT
