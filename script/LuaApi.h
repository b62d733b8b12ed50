// The script library's own view of the Lua 5.1 API, for its sources only:
// the Lua headers, the light-userdata keys and metatable names of the
// program, and the guard that turns engine exceptions into Lua errors.
// Headers of the library never include this.
#pragma once

// Named with its folder, so that the header also compiles where only the
// program's own include paths are given.
#include <lua5.1/lua.hpp>

#include <cstdint>
#include <exception>
#include <string>

namespace VNT {
namespace Lua {

// Light-userdata keys that no script can name.
enum Key {
    CONTEXT_KEY = 67,   // shared globals: the ScriptContext of the state
    NODE_KEY = 78,      // a thread's globals: its ThreadRef::Node userdata
    IDENTITY_KEY = 84,  // a sandbox: the thread's security identity
};

inline void pushKey(lua_State* L, Key key) { lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<std::intptr_t>(key))); }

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

// The C function F as Lua calls it: a std::exception thrown by F becomes a
// Lua error with exactly the exception's text. The packaged Lua core
// catches every C++ exception in its protected calls but would take
// whatever lies on top of the stack as the message, so every C function of
// the program goes through this guard.
template <lua_CFunction F>
int guarded(lua_State* L) {
    std::string message;
    try {
        return F(L);
    } catch (const std::exception& e) {
        message = e.what();
    }
    raiseText(L, message);
}

}  // namespace Lua
}  // namespace VNT
