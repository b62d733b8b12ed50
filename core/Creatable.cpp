/*
 * Keeps, for each factory base, one map from interned class name to creator, and makes instances
 * through it. Keys are compared by address, so a lookup succeeds only with the very Name object
 * used at registration.
 */
#include "core/Creatable.h"

#include "core/Instance.h"

#include <map>

namespace VNT {

namespace {

// Made by the first registration or lookup, whichever comes first.
template <class Base>
std::map<const Name*, const typename Creatable<Base>::ICreator*>& creators() {
    static std::map<const Name*, const typename Creatable<Base>::ICreator*> map;
    return map;
}

}  // namespace

template <class Base>
std::shared_ptr<Base> Creatable<Base>::create(const Name* className) {
    const auto& map = creators<Base>();
    auto it = map.find(className);
    if (it == map.end())
        return std::shared_ptr<Base>();
    return it->second->create();
}

template <class Base>
void Creatable<Base>::registerCreator(const Name& className, const ICreator* creator) {
    creators<Base>()[&className] = creator;
}

template <class Base>
void Creatable<Base>::unregisterCreator(const Name& className, const ICreator* creator) {
    auto& map = creators<Base>();
    auto it = map.find(&className);
    // A later registration may have replaced this creator; the entry is then another creator's and
    // stays.
    if (it != map.end() && it->second == creator)
        map.erase(it);
}

template class Creatable<Instance>;

}  // namespace VNT
