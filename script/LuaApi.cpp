/*
 * Wraps the raw Lua C API: registry slots keyed by address, userdata type tests, source-only
 * loading, and metatables whose methods run behind an exception guard. registerMetatable gives
 * guardedMethod a pointer to the list entry; a std::exception caught there goes through
 * raiseCaught to raiseText, which raises it as a Lua error. createPrivateTables must run before
 * the weak-keyed tables are used.
 */
#include "script/LuaApi.h"

#include <cstdlib>
#include <string>

namespace VNT {
namespace Lua {

const char* const ENUMS_META = "Enums";
const char* const ENUM_META = "Enum";
const char* const ENUM_ITEM_META = "EnumItem";
const char* const OBJECT_META = "Object";
const char* const CFRAME_META = "CFrame";
const char* const VECTOR3_META = "Vector3";
const char* const COLOR3_META = "Color3";
const char* const BRICKCOLOR_META = "BrickColor";
const char* const NODE_META = "shared_ptr<ThreadRef::Node>";
const char* const LOCKED_METATABLE = "The metatable is locked";

namespace {

// Upvalue 1: the method's entry in its (static) registration list.
int guardedMethod(lua_State* L) {
    // The closure holds the entry's address, not a copy, so the list must outlive every call.
    const auto* entry = static_cast<const luaL_Reg*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        return entry->func(L);
    } catch (const std::exception& e) {
        raiseCaught(L, e);
    }
}

// One byte per slot: its address is the registry key.
char slotKeys[SLOT_COUNT];

void pushSlotKey(lua_State* L, PrivateSlot slot) { lua_pushlightuserdata(L, &slotKeys[slot]); }

}  // namespace

void pushPrivate(lua_State* L, PrivateSlot slot) {
    pushSlotKey(L, slot);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void setPrivate(lua_State* L, PrivateSlot slot) {
    pushSlotKey(L, slot);
    // The value was on top; moving the key beneath it gives lua_rawset the order it expects.
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void createPrivateTables(lua_State* L) {
    for (PrivateSlot slot : {HOME_TABLE, OWNER_TABLE, NODE_TABLE}) {
        lua_newtable(L);
        lua_newtable(L);
        lua_pushliteral(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        setPrivate(L, slot);
    }
}

std::string errorText(lua_State* L, int index) {
    // Numbers pass this test too, and lua_tolstring then turns the stack value itself into a
    // string.
    if (lua_isstring(L, index)) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    return "(error object is not a string)";
}

void* testUdata(lua_State* L, int index, const char* name) {
    void* p = lua_touserdata(L, index);
    // lua_getmetatable pushes nothing when it fails, so this return leaves the stack level.
    if (!p || lua_islightuserdata(L, index) || !lua_getmetatable(L, index))
        return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? p : nullptr;
}

int loadText(lua_State* L, const char* text, std::size_t size, const char* chunkName) {
    // A precompiled chunk starts with the signature's first byte, so one comparison decides; the
    // message stays on the stack, as after a failed load.
    if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        lua_pushliteral(L, "attempt to load a binary chunk");
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, text, size, chunkName);
}

void registerMetatable(lua_State* L, const char* name, const luaL_Reg* methods, int upvalues) {
    luaL_newmetatable(L, name);
    const int table = lua_gettop(L);
    // With 2 upvalues and the new table at index 5, first is 3, so indices 3 and 4 are copied for
    // each method.
    const int first = table - upvalues;
    for (const luaL_Reg* entry = methods; entry->name; ++entry) {
        lua_pushlightuserdata(L, const_cast<luaL_Reg*>(entry));
        for (int i = 0; i < upvalues; ++i)
            lua_pushvalue(L, first + i);
        lua_pushcclosure(L, guardedMethod, upvalues + 1);
        lua_setfield(L, table, entry->name);
    }
    lua_pushstring(L, LOCKED_METATABLE);
    lua_setfield(L, table, "__metatable");
    lua_pop(L, upvalues + 1);
}

void raiseCaught(lua_State* L, const std::exception& e) { raiseText(L, e.what()); }

void raiseText(lua_State* L, const std::string& text) {
    // Level 0 is the running function: a C function has no line, so its
    // message stays exactly the text; inside a hook it is the Lua function
    // that was interrupted, whose chunk and line are prefixed.
    luaL_where(L, 0);
    // Pushed by length, not as a format, so percent signs and zero bytes survive.
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
    lua_error(L);
    // lua_error does not return.
    std::abort();
}

}  // namespace Lua
}  // namespace VNT
