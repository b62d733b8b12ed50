// What a key names on a class, remembered per Lua state so that member
// access resolves each key once per class. An entry is found by the class
// descriptor and the address of the key's Lua string: Lua keeps one copy of
// each string per state, and every key string the cache holds is anchored
// in the cache's own table, so its address cannot come back for another
// text. The cache also knows its state's Object and value-type metatables
// by address, for the type checks of the access paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct lua_State;

namespace VNT {

namespace Reflection {
class ClassDescriptor;
class FunctionDescriptor;
class PropertyDescriptor;
class SignalDescriptor;
}  // namespace Reflection

namespace Lua {

// What a key names on a class: a property, function or signal, found
// directly or through the upper-case retry (which comes after the
// children), or nothing.
struct Member {
    const Reflection::PropertyDescriptor* property = nullptr;
    const Reflection::FunctionDescriptor* function = nullptr;
    const Reflection::SignalDescriptor* signal = nullptr;
    bool retried = false;
    // The class is Instance or derived from it.
    bool instance = false;
    // The key has a zero byte inside: it names no member and no child.
    bool zeroByte = false;
    // For a function: where the state's table of member closures keeps its
    // closure, once member access has made it (0: not yet).
    int closure = 0;
};

class MemberCache {
public:
    // The metatables of a state, by address.
    struct Metatables {
        const void* object = nullptr;
        const void* vector3 = nullptr;
        const void* frame = nullptr;
        const void* color3 = nullptr;
        const void* brickColor = nullptr;
    };

    // Pushes a new cache: a userdata whose finalizer releases the slots,
    // with the anchor table as its environment. The metatables must be
    // registered already.
    static MemberCache* push(lua_State* L);

    // The member named by the string at keyIndex (key is its text; a key
    // with a zero byte inside names nothing) on the class. cacheIndex is
    // where the cache's userdata is (an upvalue index will do). The answer
    // stays valid until the next lookup, which may empty the cache: copy it
    // to keep it longer. Member access may fill in the closure slot of the
    // entry.
    Member& find(lua_State* L, int cacheIndex, const Reflection::ClassDescriptor& c, int keyIndex, const char* key) {
        if (!slots.empty())
            for (std::size_t i = position(&c, key);; i = (i + 1) & SLOT_MASK) {
                Slot& slot = slots[i];
                if (slot.owner == &c && slot.key == key)
                    return slot.member;
                if (!slot.owner)
                    break;
            }
        return add(L, cacheIndex, c, keyIndex, key);
    }

    const Metatables& metatables() const { return known; }

    // At most this many entries; a script that reads ever new keys empties
    // the cache now and then (and frees the anchored strings).
    static constexpr std::size_t MAX_ENTRIES = 4096;

    std::size_t size() const { return count; }

private:
    struct Slot {
        const Reflection::ClassDescriptor* owner = nullptr;
        const char* key = nullptr;
        Member member;
    };

    explicit MemberCache(const Metatables& known);

    // Twice the entries: probes stay short.
    static constexpr unsigned SLOT_BITS = 13;
    static_assert((std::size_t(1) << SLOT_BITS) >= 2 * MAX_ENTRIES, "room for every entry");
    // The slots, once made, are always this many less one.
    static constexpr std::size_t SLOT_MASK = (std::size_t(1) << SLOT_BITS) - 1;

    static std::size_t position(const Reflection::ClassDescriptor* c, const char* key) {
        std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key) >> 3);
        h ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(c) >> 3) * 31u;
        h *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> (64 - SLOT_BITS));
    }
    // Resolves and enters a key that is not in the cache.
    Member& add(lua_State* L, int cacheIndex, const Reflection::ClassDescriptor& c, int keyIndex, const char* key);
    void clear(lua_State* L, int cacheIndex);

    static int collect(lua_State* L);

    Metatables known;
    std::vector<Slot> slots;
    std::size_t count = 0;
    // The state is closing: lookups resolve without remembering, and answer
    // this copy.
    bool closed = false;
    Member unremembered;
};

// The class is Instance or derived from it: its objects are instances.
bool isInstanceClass(const Reflection::ClassDescriptor& c);

// Resolves a key on a class without any cache (the rules of member access).
Member resolveMember(const Reflection::ClassDescriptor& c, const char* key);

}  // namespace Lua
}  // namespace VNT
