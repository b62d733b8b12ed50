/*
 * Shows the engine's reflected enums to Lua as three levels of userdata: the collection, an enum
 * and an enum item. Each userdata holds one pointer to a descriptor it does not own, and its
 * metatable tells the levels apart. Indexing goes down a level: a name looked up in the collection
 * pushes an enum, and a name looked up in that pushes an item. The push functions share a
 * per-level cache keyed by pointer, and open must run before them so that the metatables exist.
 */
#include "script/EnumBridge.h"

#include "script/LuaApi.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace VNT {
namespace Lua {

namespace {

// Answers null for a value of another type instead of raising, so each caller decides what a
// mismatch means.
const void* enumPointer(lua_State* L, int index, const char* meta) {
    auto* p = static_cast<const void* const*>(testUdata(L, index, meta));
    return p ? *p : nullptr;
}

template <const char* const* Meta>
int enumEq(lua_State* L) {
    const void* a = enumPointer(L, 1, *Meta);
    // Compares the pointers held, not the userdata; the test of a keeps two mismatched values,
    // both null, from counting as equal.
    lua_pushboolean(L, a && a == enumPointer(L, 2, *Meta));
    return 1;
}

int enumsToString(lua_State* L) {
    lua_pushliteral(L, "Enums");
    return 1;
}

int enumToString(lua_State* L) {
    auto* descriptor = static_cast<const Reflection::EnumDescriptor*>(enumPointer(L, 1, ENUM_META));
    lua_pushstring(L, descriptor ? descriptor->name.toString().c_str() : "");
    return 1;
}

int enumItemToString(lua_State* L) {
    auto* item = static_cast<const Reflection::EnumDescriptor::Item*>(enumPointer(L, 1, ENUM_ITEM_META));
    if (!item) {
        lua_pushliteral(L, "");
        return 1;
    }
    // An item Plastic of an enum Material would read Enum.Material.Plastic.
    const std::string text = "Enum." + item->owner.name.toString() + "." + item->name.toString();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int enumsIndex(lua_State* L) {
    luaL_checkudata(L, 1, ENUMS_META);
    const char* key = luaL_checkstring(L, 2);
    const Reflection::EnumDescriptor* descriptor = Reflection::EnumDescriptor::findEnum(key);
    if (!descriptor)
        throw std::runtime_error(std::string(key) + " is not a valid EnumItem");
    EnumBridge::pushEnum(L, descriptor);
    return 1;
}

int enumIndex(lua_State* L) {
    // Raises for a wrong self before enumPointer could answer null, which the lookup below would
    // dereference.
    luaL_checkudata(L, 1, ENUM_META);
    auto* descriptor = static_cast<const Reflection::EnumDescriptor*>(enumPointer(L, 1, ENUM_META));
    const char* key = luaL_checkstring(L, 2);
    const Reflection::EnumDescriptor::Item* item = descriptor->itemFromName(key);
    if (!item)
        throw std::runtime_error(std::string(key) + " is not a valid EnumItem");
    EnumBridge::pushEnumItem(L, item);
    return 1;
}

int enumItemIndex(lua_State* L) {
    luaL_checkudata(L, 1, ENUM_ITEM_META);
    auto* item = static_cast<const Reflection::EnumDescriptor::Item*>(enumPointer(L, 1, ENUM_ITEM_META));
    const char* key = luaL_checkstring(L, 2);
    // The match is exact and case matters: "name" raises an error.
    if (!std::strcmp(key, "Name"))
        lua_pushstring(L, item->name.toString().c_str());
    else if (!std::strcmp(key, "Value"))
        lua_pushinteger(L, item->value);
    else
        throw std::runtime_error(std::string(key) + " is not a valid member");
    return 1;
}

// Takes the address of a named pointer because a string literal cannot be a template argument.
template <const char* const* Text>
int cannotModify(lua_State*) {
    throw std::runtime_error(*Text);
}

const char* const enumsFixed = "Enums cannot be modified";
const char* const enumFixed = "Enum cannot be modified";
const char* const enumItemFixed = "EnumItem cannot be modified";

const luaL_Reg enumsMethods[] = {{"__index", enumsIndex},
                                 {"__newindex", cannotModify<&enumsFixed>},
                                 {"__eq", enumEq<&ENUMS_META>},
                                 {"__tostring", enumsToString},
                                 {nullptr, nullptr}};
const luaL_Reg enumMethods[] = {{"__index", enumIndex},
                                {"__newindex", cannotModify<&enumFixed>},
                                {"__eq", enumEq<&ENUM_META>},
                                {"__tostring", enumToString},
                                {nullptr, nullptr}};
const luaL_Reg enumItemMethods[] = {{"__index", enumItemIndex},
                                    {"__newindex", cannotModify<&enumItemFixed>},
                                    {"__eq", enumEq<&ENUM_ITEM_META>},
                                    {"__tostring", enumItemToString},
                                    {nullptr, nullptr}};

// Leaves exactly one value on the stack. The cache slot must already hold a table, as lua_rawget
// needs one.
void pushCachedPointer(lua_State* L, PrivateSlot cache, const char* meta, const void* pointer) {
    pushPrivate(L, cache);
    lua_pushlightuserdata(L, const_cast<void*>(pointer));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *static_cast<const void**>(lua_newuserdata(L, sizeof(void*))) = pointer;
        luaL_getmetatable(L, meta);
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, const_cast<void*>(pointer));
        lua_pushvalue(L, -2);
        // The stack is now cache, userdata, key, userdata, so -4 is the cache; the first userdata
        // stays as the result.
        lua_rawset(L, -4);
    }
    // Drops the cache table from beneath the result, on a hit and on a miss alike.
    lua_remove(L, -2);
}

}  // namespace

void EnumBridge::open(lua_State* L) {
    registerMetatable(L, ENUMS_META, enumsMethods);
    registerMetatable(L, ENUM_META, enumMethods);
    registerMetatable(L, ENUM_ITEM_META, enumItemMethods);
}

void EnumBridge::pushEnums(lua_State* L) {
    // The collection's address serves as cache key and identity only; enumsIndex looks names up
    // through findEnum and never reads it.
    pushCachedPointer(L, ENUMS_CACHE, ENUMS_META, &Reflection::EnumDescriptor::allEnums());
}

// A null descriptor becomes nil, so no userdata holding a null pointer reaches the metamethods.
void EnumBridge::pushEnum(lua_State* L, const Reflection::EnumDescriptor* descriptor) {
    if (!descriptor)
        lua_pushnil(L);
    else
        pushCachedPointer(L, ENUM_CACHE, ENUM_META, descriptor);
}

void EnumBridge::pushEnumItem(lua_State* L, const Reflection::EnumDescriptor::Item* item) {
    if (!item)
        lua_pushnil(L);
    else
        pushCachedPointer(L, ENUM_ITEM_CACHE, ENUM_ITEM_META, item);
}

}  // namespace Lua
}  // namespace VNT
