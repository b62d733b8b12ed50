#include "script/MemberCache.h"

#include "core/Instance.h"
#include "core/Name.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "script/LuaApi.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace VNT {
namespace Lua {

namespace {

const void* registeredMetatable(lua_State* L, const char* name) {
    luaL_getmetatable(L, name);
    const void* table = lua_topointer(L, -1);
    lua_pop(L, 1);
    return table;
}

}  // namespace

bool isInstanceClass(const Reflection::ClassDescriptor& c) {
    const Reflection::ClassDescriptor& instance = Instance::classDescriptor();
    for (const Reflection::ClassDescriptor* d = &c; d; d = d->getBase())
        if (d == &instance)
            return true;
    return false;
}

Member resolveMember(const Reflection::ClassDescriptor& c, const char* key) {
    Member m;
    m.instance = isInstanceClass(c);
    const Name& name = Name::lookup(key);
    if (&name == &Name::getNullName()) {
        if (!std::islower(static_cast<unsigned char>(key[0])))
            return m;
        std::string upper(key);
        upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
        if (&Name::lookup(upper) == &Name::getNullName())
            return m;
        Member retried = resolveMember(c, upper.c_str());
        retried.retried = true;
        return retried;
    }
    auto property = c.properties.findDescriptor(name);
    if (property != c.properties.end()) {
        m.property = *property;
        return m;
    }
    auto function = c.functions.findDescriptor(name);
    if (function != c.functions.end()) {
        m.function = *function;
        return m;
    }
    auto signal = c.signals.findDescriptor(name);
    if (signal != c.signals.end())
        m.signal = *signal;
    return m;
}

MemberCache::MemberCache(const Metatables& known) : known(known) {}

MemberCache* MemberCache::push(lua_State* L) {
    Metatables known;
    known.object = registeredMetatable(L, OBJECT_META);
    known.vector3 = registeredMetatable(L, VECTOR3_META);
    known.frame = registeredMetatable(L, CFRAME_META);
    known.color3 = registeredMetatable(L, COLOR3_META);
    known.brickColor = registeredMetatable(L, BRICKCOLOR_META);
    void* block = lua_newuserdata(L, sizeof(MemberCache));
    // Constructing allocates nothing, so nothing leaks if making the
    // metatable fails; the slots are made by the first entry and released
    // by the finalizer (MemberCache has nothing else to destroy).
    auto* cache = new (block) MemberCache(known);
    lua_newtable(L);
    lua_pushcfunction(L, collect);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_newtable(L);
    lua_setfenv(L, -2);
    return cache;
}

// Runs when the state closes. Other finalizers (a script's own proxies
// among them) may still read members after it, whatever order the
// collector picks: the slots go, and the cache stays usable without
// remembering anything. Its block lives until the state frees all memory,
// after every finalizer.
int MemberCache::collect(lua_State* L) {
    auto* cache = static_cast<MemberCache*>(lua_touserdata(L, 1));
    std::vector<Slot>().swap(cache->slots);
    cache->count = 0;
    cache->closed = true;
    return 0;
}

void MemberCache::clear(lua_State* L, int cacheIndex) {
    for (Slot& slot : slots)
        slot = Slot();
    count = 0;
    lua_newtable(L);
    lua_setfenv(L, cacheIndex);
}

Member& MemberCache::add(lua_State* L, int cacheIndex, const Reflection::ClassDescriptor& c, int keyIndex,
                         const char* key) {
    // The text of a Lua string may hold zero bytes; the names of members
    // cannot, so such a key names none (and not the member its text
    // begins with).
    std::size_t length = 0;
    lua_tolstring(L, keyIndex, &length);
    Member member;
    if (std::strlen(key) == length) {
        member = resolveMember(c, key);
    } else {
        member.instance = isInstanceClass(c);
        member.zeroByte = true;
    }
    if (closed) {
        unremembered = member;
        return unremembered;
    }
    if (count >= MAX_ENTRIES)
        clear(L, cacheIndex);
    if (slots.empty())
        slots.resize(std::size_t(1) << SLOT_BITS);
    // The anchor keeps the string, and with it the key's address, alive
    // while the entry exists.
    lua_getfenv(L, cacheIndex);
    lua_pushvalue(L, keyIndex);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    std::size_t i = position(&c, key);
    while (slots[i].owner)
        i = (i + 1) & SLOT_MASK;
    slots[i].owner = &c;
    slots[i].key = key;
    slots[i].member = member;
    ++count;
    return slots[i].member;
}

}  // namespace Lua
}  // namespace VNT
