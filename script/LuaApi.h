// The script library's own view of the Lua 5.1 API, for its sources only:
// the Lua headers, the light-userdata keys and metatable names of the
// program, and the guard that turns engine exceptions into Lua errors.
// Headers of the library never include this.
#pragma once

// Named with its folder, so that the header also compiles where only the
// program's own include paths are given.
#include <lua5.1/lua.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace VNT {
namespace Lua {

// What the program keeps per state where no script can reach it: in the
// registry, which scripts never see (a key kept in a globals table would be
// found by pairs and could be rewritten, say to raise a thread's identity).
enum PrivateSlot {
    CONTEXT_SLOT,    // the ScriptContext of the state, a light userdata
    HOME_TABLE,      // weak-keyed: thread to the token of the sandbox it was made for
    OWNER_TABLE,     // weak-keyed: environment table to the token of its sandbox
    NODE_TABLE,      // weak-keyed: sandbox to its ThreadRef::Node userdata
    MAIN_NODE_SLOT,  // the main state's ThreadRef::Node userdata
    ENUMS_CACHE,     // enum collection, enum and enum item to their userdata
    ENUM_CACHE,
    ENUM_ITEM_CACHE,
    FUNCTION_CACHE,  // member closures by number; function descriptor to that number
    MEMBER_CACHE,    // the state's MemberCache userdata
    BODY_WRAPPER,    // makes the Lua function that runs a C function as a thread's body
    SHARED_TABLES,   // identity to the "shared" table of its sandboxes
    SLOT_COUNT
};

// Pushes registry[slot] (nil when never set).
void pushPrivate(lua_State* L, PrivateSlot slot);
// Pops a value into registry[slot].
void setPrivate(lua_State* L, PrivateSlot slot);
// Makes the weak-keyed tables of a new state.
void createPrivateTables(lua_State* L);

extern const char* const ENUMS_META;
extern const char* const ENUM_META;
extern const char* const ENUM_ITEM_META;
extern const char* const OBJECT_META;
extern const char* const CFRAME_META;
extern const char* const VECTOR3_META;
extern const char* const COLOR3_META;
extern const char* const BRICKCOLOR_META;
extern const char* const NODE_META;

// The text of the error value at the index: strings and numbers as Lua
// shows them; any other value gives a fixed text, never a null.
std::string errorText(lua_State* L, int index);

// The userdata at the index when its metatable is the very table registered
// under the name (luaL_checkudata's test, without raising); else null.
void* testUdata(lua_State* L, int index, const char* name);

// Raises a Lua run-time error whose message is the text, taken literally;
// Lua prefixes the chunk and line when the running function is Lua code.
[[noreturn]] void raiseText(lua_State* L, const std::string& text);

// Raises the exception's text as raiseText does (from the handler that
// caught it: Lua's error unwinds through the handler, ending the exception).
[[noreturn]] void raiseCaught(lua_State* L, const std::exception& e);

// The C function F as Lua calls it: a std::exception thrown by F becomes a
// Lua error with exactly the exception's text. The packaged Lua core
// catches every C++ exception in its protected calls but would take
// whatever lies on top of the stack as the message, so every C function of
// the program goes through this guard. Nothing is made on the way in, so a
// call that throws nothing pays nothing for the guard.
template <lua_CFunction F>
int guarded(lua_State* L) {
    try {
        return F(L);
    } catch (const std::exception& e) {
        raiseCaught(L, e);
    }
}

// The text that getmetatable gives for every engine metatable, which
// scripts can neither read nor replace.
extern const char* const LOCKED_METATABLE;

// Compiles Lua source text as luaL_loadbuffer does, refusing precompiled
// chunks (whose loader trusts its input) with a syntax error.
int loadText(lua_State* L, const char* text, std::size_t size, const char* chunkName);

// Registers a metatable under the name (luaL_newmetatable) with the methods
// of the list, ended by a null name, and pops it. Each method is called
// through the guard above, so that no metamethod lets an engine exception
// reach the Lua core. The metatable is locked (__metatable). With upvalues, the values on top of the stack (popped)
// become upvalues 2 onwards of every method; upvalue 1 is the guard's.
void registerMetatable(lua_State* L, const char* name, const luaL_Reg* methods, int upvalues = 0);

// The first upvalue of a method registered by registerMetatable that is its
// own.
const int FIRST_METHOD_UPVALUE = 2;

}  // namespace Lua
}  // namespace VNT
