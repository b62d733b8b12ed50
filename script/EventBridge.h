// The event userdata "VNTScriptSignal" (one reflected signal of one object,
// reached by name through the object) and the connection userdata
// "VNTScriptConnection". Scripts connect functions to an event, each run in
// a Lua thread of its own with a re-entrancy limit, or park their thread
// until the event's next firing.
#pragma once

#include "core/reflection/Value.h"

#include <memory>
#include <vector>

struct lua_State;

namespace VNT {

namespace Reflection {
class DescribedBase;
class SignalDescriptor;
class SignalSource;
}  // namespace Reflection

namespace Lua {

class EventBridge {
public:
    // Registers both metatables in a new state, whose script context is
    // set already.
    static void registerMetatables(lua_State* L);

    // Pushes the state's table of event userdata (weak-valued, by the
    // address of the signal object), made on first request.
    static void pushSignalCache(lua_State* L);

    // Pushes the one event userdata of the signal of the object, cached in
    // the table at cacheIndex (the signal object is made on first request).
    static void pushSignal(lua_State* L, const Reflection::SignalDescriptor* signal,
                           const std::shared_ptr<Reflection::DescribedBase>& object, int cacheIndex);

    // Pushes a signal's arguments onto a thread; answers how many were
    // pushed (one per argument: a property as its name, a value without a
    // Lua form as nil).
    static int pushArguments(lua_State* L, const std::vector<Reflection::Value>& arguments);

    // Nested firings one connection may run at once.
    static const int MAX_DEPTH = 6;
    // Nested firings of all connections of a context at once.
    static const int MAX_TOTAL_DEPTH = 64;
};

}  // namespace Lua
}  // namespace VNT
