#include "script/Sandbox.h"

#include "script/LuaApi.h"
#include "script/ScriptContext.h"
#include "script/ThreadExtraSpace.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace VNT {
namespace Lua {

namespace {

const char* const CANNOT_SET = "'setfenv' cannot change environment of given object";

// Pushes the token of the sandbox the running thread was made for (a light
// userdata, so that the weak tables hold no reference back to a thread);
// nil for threads of the engine's own, which have none.
void pushHome(lua_State* L) {
    pushPrivate(L, HOME_TABLE);
    lua_pushthread(L);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// Pushes the token of the sandbox that owns the table at the index (nil
// when none does).
void pushOwner(lua_State* L, int index) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    pushPrivate(L, OWNER_TABLE);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// A stack level counted from the caller of the wrapper as the base
// function counts it from its own caller: one more, since the wrapper sits
// in between. Level 0 (the running thread) stays.
void shiftLevel(lua_State* L) {
    if (lua_gettop(L) == 0)
        lua_pushinteger(L, 1);
    if (lua_type(L, 1) != LUA_TFUNCTION && lua_isnumber(L, 1) && lua_tonumber(L, 1) > 0) {
        lua_pushnumber(L, lua_tonumber(L, 1) + 1);
        lua_replace(L, 1);
    }
}

// Upvalue: the base library's getfenv. An environment that belongs to
// another sandbox (another script's functions, the shared globals behind C
// functions) reads as the caller's own sandbox.
int safeGetfenv(lua_State* L) {
    shiftLevel(L);
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    if (!lua_istable(L, 1))
        return 1;
    pushHome(L);
    if (lua_isnil(L, 2)) {
        lua_pop(L, 1);
        return 1;
    }
    pushOwner(L, 1);
    if (lua_rawequal(L, 2, 3)) {
        lua_settop(L, 1);
        return 1;
    }
    // The caller's own globals, which its sandbox owns.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return 1;
}

// Upvalues: the base library's setfenv and getfenv. Only an environment of
// the caller's own sandbox may be replaced, and only by a table no other
// sandbox owns; a table no sandbox owns yet becomes the caller's.
int safeSetfenv(lua_State* L) {
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    pushHome(L);
    const int home = 3;
    if (!lua_isnil(L, home)) {
        if (lua_type(L, 1) != LUA_TFUNCTION && lua_isnumber(L, 1) && lua_tonumber(L, 1) > 0) {
            lua_pushnumber(L, lua_tonumber(L, 1) + 1);
            lua_replace(L, 1);
        }
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        pushOwner(L, -1);
        if (!lua_rawequal(L, -1, home))
            luaL_error(L, CANNOT_SET);
        lua_pop(L, 2);
        pushOwner(L, 2);
        if (lua_isnil(L, -1)) {
            pushPrivate(L, OWNER_TABLE);
            lua_pushvalue(L, 2);
            lua_pushvalue(L, home);
            lua_rawset(L, -3);
            lua_pop(L, 1);
        } else if (!lua_rawequal(L, -1, home)) {
            luaL_error(L, CANNOT_SET);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, LUA_MULTRET);
    return lua_gettop(L);
}

int safeLoadstring(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, text);
    if (loadText(L, text, length, chunkName) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

struct ReaderState {
    bool first = true;
};

// The pieces of load's function, checked for a precompiled chunk; slot 3
// keeps the current piece from being collected while the parser reads it.
const char* readPiece(lua_State* L, void* data, std::size_t* size) {
    auto* reader = static_cast<ReaderState*>(data);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    const char* piece = lua_tolstring(L, 3, size);
    if (reader->first && *size > 0) {
        reader->first = false;
        if (piece[0] == LUA_SIGNATURE[0]) {
            lua_pushliteral(L, "attempt to load a binary chunk");
            lua_error(L);
        }
    }
    return piece;
}

int safeLoad(lua_State* L) {
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 3);
    ReaderState reader;
    if (lua_load(L, readPiece, &reader, chunkName) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// Upvalue: the base library's pcall or xpcall. The error of a thread that
// the timeout has struck goes on past the protected call, and so does any
// error once the timeout has struck (a large block refused for it, which
// fails as a memory error, before the hook has had its say).
int timeoutPassingCall(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (!lua_toboolean(L, 1) && ThreadExtraSpace::isTimedOut(L)) {
        lua_settop(L, 2);
        lua_error(L);
    }
    if (!lua_toboolean(L, 1))
        ScriptContext::checkTimeout(L);
    return lua_gettop(L);
}

// Upvalue: the script's error handler. The timeout's error is raised
// inside the instruction hook, where hooks are off: the handler would run
// beyond the timeout's reach, so for that error it is not called.
int handlerUnlessTimedOut(lua_State* L) {
    if (ThreadExtraSpace::isTimedOut(L))
        return lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Upvalue: the base library's xpcall; the handler is wrapped as above.
int safeXpcall(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, handlerUnlessTimedOut, 1);
    lua_replace(L, 2);
    return timeoutPassingCall(L);
}

void wrap(lua_State* L, const char* name, lua_CFunction function, const char* second = nullptr) {
    lua_getglobal(L, name);
    int upvalues = 1;
    if (second) {
        lua_getglobal(L, second);
        ++upvalues;
    }
    lua_pushcclosure(L, function, upvalues);
    lua_setglobal(L, name);
}

}  // namespace

void Sandbox::open(lua_State* L) {
    // setfenv first: it keeps the base getfenv.
    wrap(L, "setfenv", guarded<safeSetfenv>, "getfenv");
    wrap(L, "getfenv", guarded<safeGetfenv>);
    wrap(L, "pcall", guarded<timeoutPassingCall>);
    wrap(L, "xpcall", guarded<safeXpcall>);
    // A proxy's finalizer would run wherever a collection happens to start
    // (inside another script, or where no error can be caught) with hooks
    // off, so no timeout could stop it: scripts get no finalizers.
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
    lua_pushcfunction(L, guarded<safeLoadstring>);
    lua_setglobal(L, "loadstring");
    lua_pushcfunction(L, guarded<safeLoad>);
    lua_setglobal(L, "load");
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_pushstring(L, LOCKED_METATABLE);
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void Sandbox::make(lua_State* thread) {
    lua_State* L = thread;
    luaL_checkstack(L, 8, "sandbox");
    lua_newtable(L);
    const int sandbox = lua_gettop(L);
    lua_newtable(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, LOCKED_METATABLE);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, sandbox);
    // The library tables (string, math, table, coroutine, the constructor
    // tables) are copied: a script that changes its own cannot change what
    // other scripts call. Only shared, which the identity sets, is shared
    // by the scripts of one identity.
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX)) {
        if (lua_istable(L, -1) && lua_type(L, -2) == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), "shared") != 0 &&
            std::strcmp(lua_tostring(L, -2), "_G") != 0) {
            lua_pushvalue(L, -2);
            lua_newtable(L);
            lua_pushnil(L);
            while (lua_next(L, -4)) {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -4);
            }
            lua_rawset(L, sandbox);
        }
        lua_pop(L, 1);
    }
    lua_pushvalue(L, sandbox);
    lua_setfield(L, sandbox, "_G");
    static std::atomic<std::uintptr_t> lastToken{0};
    void* token = reinterpret_cast<void*>(++lastToken);
    pushPrivate(L, OWNER_TABLE);
    lua_pushvalue(L, sandbox);
    lua_pushlightuserdata(L, token);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    pushPrivate(L, HOME_TABLE);
    lua_pushthread(L);
    lua_pushlightuserdata(L, token);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_replace(L, LUA_GLOBALSINDEX);
}

}  // namespace Lua
}  // namespace VNT
