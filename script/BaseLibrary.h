// The engine's script functions in the shared globals of a state (print,
// tick, time, wait, delay, printidentity, dofile, loadfile, stats, version)
// and the settings function of every sandbox. print, dofile and loadfile
// replace the Lua base library's functions of those names.
#pragma once

struct lua_State;

namespace VNT {
namespace Lua {

class BaseLibrary {
public:
    // Sets the functions in the shared globals of a new state.
    static void open(lua_State* L);
    // Defines settings() in the globals (the sandbox) of a thread.
    static void openSettings(lua_State* thread);
};

}  // namespace Lua
}  // namespace VNT
