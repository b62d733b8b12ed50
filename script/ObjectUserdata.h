// The block of an "Object" userdata: the shared pointer that keeps the
// object alive, the member cache of its state (member access finds it here
// rather than in an upvalue), the count of ancestry changes at which every
// identity was last found free to modify the object (script permissions
// depend on ancestry only, so the answer holds until the count moves), then
// a tag word. Only the code that makes Object userdata
// writes the tag (the address of a variable of this library), so a block of
// this exact size that carries it is an Object userdata: member access
// knows its object after one size query and one comparison, where the
// metatable test takes three calls into Lua. No other userdata of the
// program holds that address, and scripts make no userdata of their own.
// Like LuaApi.h, for the library's sources only.
#pragma once

#include "script/LuaApi.h"

#include <memory>
#include <new>
#include <utility>

namespace VNT {

namespace Reflection {
class DescribedBase;
}  // namespace Reflection

namespace Lua {

class MemberCache;

struct ObjectUserdata {
    std::shared_ptr<Reflection::DescribedBase> object;
    // Null only for an object pushed before the state's member access was
    // set up.
    MemberCache* cache;
    unsigned long long unrestrictedAt;
    const void* tag;

    // Never a count read from the tree: nothing is known yet.
    static constexpr unsigned long long UNKNOWN = ~0ull;

    // Pushes a new Object userdata holding the object, without a metatable.
    static ObjectUserdata* push(lua_State* L, std::shared_ptr<Reflection::DescribedBase> object, MemberCache* cache) {
        return new (lua_newuserdata(L, sizeof(ObjectUserdata))) ObjectUserdata{std::move(object), cache, UNKNOWN, &TAG};
    }

    // The block of the value at the index when it is an Object userdata;
    // else null. (A light userdata has a block but the size 0; any other
    // value has no block and is never asked its size, which for a number
    // would turn it into a string.)
    static ObjectUserdata* at(lua_State* L, int index) {
        void* block = lua_touserdata(L, index);
        if (!block || lua_objlen(L, index) != sizeof(ObjectUserdata))
            return nullptr;
        auto* held = static_cast<ObjectUserdata*>(block);
        return held->tag == &TAG ? held : nullptr;
    }

private:
    static inline const char TAG = 0;
};

}  // namespace Lua
}  // namespace VNT
