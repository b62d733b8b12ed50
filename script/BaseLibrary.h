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

    // Makes the state's wrapper of C functions given as thread bodies.
    static void openBodyWrapper(lua_State* L);
    // A thread that has not started, whose body (below the n arguments on
    // its stack) is a C function, gets a Lua function that calls it in its
    // place: Lua cannot resume a thread whose first frame is a C function
    // that yielded, so delay(0, wait) or event:connect(coroutine.yield)
    // would otherwise continue in a frame that does not exist. A C function
    // that does not yield (print) runs as before.
    static void wrapCFunctionBody(lua_State* thread, int n);
    // The chunk name of that Lua function, which stack listings leave out.
    static const char* const BODY_WRAPPER_NAME;
};

}  // namespace Lua
}  // namespace VNT
