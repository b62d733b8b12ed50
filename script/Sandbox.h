// What keeps the code of one script from reaching another's: every thread
// runs with a sandbox of its own as its globals (falling back to the shared
// globals for reading), with its own copies of the library tables, so that
// no script can change what another calls; the shared globals, the engine's
// metatables and the environments of other scripts' functions are out of
// reach; only the shared table is shared. Loading accepts source text only.
#pragma once

struct lua_State;

namespace VNT {
namespace Lua {

class Sandbox {
public:
    // Replaces the base functions that could reach past a sandbox
    // (getfenv, setfenv, loadstring, load, pcall, xpcall) in the shared
    // globals of a new state, removes newproxy (finalizers of scripts) and
    // locks the string metatable.
    static void open(lua_State* L);

    // Gives a new thread a sandbox of its own over its current globals, with
    // copies of the library tables and _G naming the sandbox itself.
    static void make(lua_State* thread);
};

}  // namespace Lua
}  // namespace VNT
