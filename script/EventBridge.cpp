#include "script/EventBridge.h"

#include "core/Instance.h"
#include "core/reflection/Connection.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/StandardOut.h"
#include "script/ConnectionRecords.h"
#include "script/FunctionRef.h"
#include "script/LuaApi.h"
#include "script/MemberCache.h"
#include "script/ScriptContext.h"
#include "script/ThreadExtraSpace.h"
#include "script/ThreadRef.h"
#include "script/ValueConversion.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace VNT {
namespace Lua {

using Reflection::Value;

namespace {

const char* const SIGNAL_META = "VNTScriptSignal";
const char* const CONNECTION_META = "VNTScriptConnection";

// The blocks of the event and connection userdata end in a tag word: the
// address of a variable of this file, which only the code that makes them
// writes (scripts make no userdata of their own). A block of the exact size
// that carries its tag is known after one size query, where the metatable
// test takes three calls into Lua.
const char EVENT_TAG = 0;
const char CONNECTION_TAG = 0;

struct EventPayload {
    // The signal object lives as long as its object; the event does not
    // keep the object alive.
    std::weak_ptr<Reflection::DescribedBase> object;
    const Reflection::SignalDescriptor* signal;
    const void* tag;
};

// A connection handle: the name of its link's record, which needs no
// finalizer (collecting the handle leaves the handler connected). With the
// Lua header it fills one of the 64-byte chunks that each state keeps for
// reuse.
struct ConnectionPayload {
    ConnectionRecords::Name link;
    const void* tag;

    bool connected() const { return link.current() && link.record->link.connected(); }
};

// The object as a signal source, or null. An instance is known by its class
// descriptor, which spares the run-time type search.
Reflection::SignalSource* sourceOf(Reflection::DescribedBase* object) {
    if (!object)
        return nullptr;
    if (isInstanceClass(object->getDescriptor()))
        return static_cast<Instance*>(object);
    return dynamic_cast<Reflection::SignalSource*>(object);
}

// The upvalues of the event and connection functions: the metatables by
// value (a userdata is checked by comparing its metatable with them) and
// the closures that member reads hand out, made once per state.
const int SIGNAL_META_UPVALUE = FIRST_METHOD_UPVALUE;
const int CONNECTION_META_UPVALUE = FIRST_METHOD_UPVALUE + 1;
const int CONNECT_UPVALUE = FIRST_METHOD_UPVALUE + 2;
const int WAIT_UPVALUE = FIRST_METHOD_UPVALUE + 3;
const int DISCONNECT_UPVALUE = FIRST_METHOD_UPVALUE + 4;
// The member names as Lua strings: the usual key is that very string, found
// by one comparison.
const int CONNECT_KEY_UPVALUE = FIRST_METHOD_UPVALUE + 5;
const int WAIT_KEY_UPVALUE = FIRST_METHOD_UPVALUE + 6;
const int DISCONNECT_KEY_UPVALUE = FIRST_METHOD_UPVALUE + 7;
// Of the connect, wait and disconnect closures only, after the two
// metatables: the userdata that holds the state's share of its connection
// records, and the state's script context (a light userdata).
const int RECORDS_UPVALUE = FIRST_METHOD_UPVALUE + 2;
const int CONTEXT_UPVALUE = FIRST_METHOD_UPVALUE + 3;

typedef std::shared_ptr<ConnectionRecords> RecordsPointer;

// The block of the userdata at the index when it is of the payload type by
// its size and tag; else null.
template <class Payload>
Payload* tagged(lua_State* L, int index, const char* tag) {
    void* block = lua_touserdata(L, index);
    if (!block || lua_objlen(L, index) != sizeof(Payload))
        return nullptr;
    auto* payload = static_cast<Payload*>(block);
    return payload->tag == tag ? payload : nullptr;
}

// The userdata at the index when its metatable is the one at the upvalue;
// otherwise luaL_checkudata's test and error under the name.
void* checkByUpvalue(lua_State* L, int index, int upvalue, const char* name) {
    if (lua_type(L, index) == LUA_TUSERDATA && lua_getmetatable(L, index)) {
        const bool same = lua_rawequal(L, -1, lua_upvalueindex(upvalue)) != 0;
        lua_pop(L, 1);
        if (same)
            return lua_touserdata(L, index);
    }
    return luaL_checkudata(L, index, name);
}

// Takes the thread off the stack it was anchored on.
void dropThread(lua_State* anchor, lua_State* thread) {
    for (int i = lua_gettop(anchor); i > 0; --i)
        if (lua_tothread(anchor, i) == thread) {
            lua_remove(anchor, i);
            return;
        }
}

// Runs a connected function in a Lua thread of its own per firing; a
// thread that completed a firing is kept for the next one.
class FunctionScriptSlot : public Reflection::ValueSlot {
public:
    // The handler is the function at the index of the thread, referred to
    // in place (a handle copy takes references of its own).
    FunctionScriptSlot(ScriptContext* context, lua_State* thread, int index)
        : context(context), handler(thread, index) {}
    FunctionScriptSlot(const FunctionScriptSlot&) = delete;
    FunctionScriptSlot& operator=(const FunctionScriptSlot&) = delete;

    // The link's record goes with the slot: the handles read as
    // disconnected.
    ~FunctionScriptSlot() override {
        if (records)
            records->retire(record);
    }

    // Prints what the firing throws, so that the signal's other handlers
    // still run.
    void execute(const std::vector<Value>& arguments) override {
        try {
            onSignal(arguments);
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "Exception caught in TGenericSlotWrapper. %s",
                                            e.what());
        }
    }

    void disconnect() {
        if (record)
            record->link.disconnect();
    }

    void onSignal(const std::vector<Value>& arguments) {
        const int saved = depth;
        int& total = context->eventFiringDepth();
        struct Restore {
            int& depth;
            int saved;
            int& total;
            ~Restore() {
                depth = saved;
                --total;
            }
        } restore{depth, saved, total};
        depth = saved + 1;
        ++total;
        const bool nested = saved > 0;
        // Each nested firing runs its handler deeper on the native stack, so
        // firings nested through any connections are bounded too.
        if (depth > EventBridge::MAX_DEPTH || total > EventBridge::MAX_TOTAL_DEPTH) {
            StandardOut::singleton()->print(MessageType::Error, "maximum event re-entrancy depth exceeded");
            return;
        }
        lua_State* handlerState = handler.getState();
        if (!handlerState || !context->getState()) {
            disconnect();
            return;
        }
        if (context->holdsBack(handlerState))
            return;
        ScriptContext::MemoryLimitScope unlimited(*context, false);
        lua_State* thread = nullptr;
        lua_State* anchor = nullptr;
        if (!nested && cached && cached->getState()) {
            thread = cached->getState();
        } else {
            // Made from the handler's thread, so that it shares its sandbox
            // and identity; anchored on the main state while it runs.
            thread = ThreadExtraSpace::newThread(handlerState);
            if (!thread)
                throw std::runtime_error("Unable to create a new event handler thread");
            anchor = context->getState();
            if (!lua_checkstack(anchor, 1)) {
                lua_pop(handlerState, 1);
                throw std::runtime_error("Unable to create a new event handler thread");
            }
            lua_xmove(handlerState, anchor, 1);
        }
        struct Cleanup {
            lua_State* thread;
            lua_State* anchor;
            ~Cleanup() {
                lua_settop(thread, 0);
                if (anchor)
                    dropThread(anchor, thread);
            }
        } cleanup{thread, anchor};
        lua_settop(thread, 0);
        if (!lua_checkstack(thread, 1))
            throw std::runtime_error("Unable to create a new event handler thread");
        handler.push(thread);
        const int n = EventBridge::pushArguments(thread, arguments);
        const int r = context->resume(thread, n);
        if (r == 1 && !nested)
            cached.reset();
        if (r == 2) {
            if (!nested)
                cached.reset();
            disconnect();
        }
        if (!handler.getState())
            disconnect();
        else if (anchor && !nested && r == 0)
            cached.emplace(thread);
    }

    // The record that holds the link (the one copy of it besides the
    // signal's, which the handles name), and the records it belongs to.
    RecordsPointer records;
    ConnectionRecords::Record* record = nullptr;

private:
    ScriptContext* context;
    FunctionRef handler;
    // Made by the first firing that completes (most connections are never
    // fired, and an empty handle still costs its lock when it goes).
    std::optional<ThreadRef> cached;
    int depth = 0;
};

// Resumes a thread parked in event:wait() at the next firing.
class WaitScriptSlot {
public:
    WaitScriptSlot(ScriptContext* context, lua_State* thread) : context(context), waiting(thread) {}

    void onSignal(const std::vector<Value>& arguments) {
        // A resumption runs the thread deeper on the native stack, as a
        // handler's firing does: past the same limit the thread is left
        // waiting for a later firing.
        int& total = context->eventFiringDepth();
        if (total >= EventBridge::MAX_TOTAL_DEPTH) {
            StandardOut::singleton()->print(MessageType::Error, "maximum event re-entrancy depth exceeded");
            return;
        }
        struct Nesting {
            int& total;
            explicit Nesting(int& total) : total(total) { ++total; }
            ~Nesting() { --total; }
        } nesting(total);
        lua_State* thread = waiting.getState();
        // A thread held back by the timeout keeps waiting, for a firing
        // after the next heartbeat.
        if (thread && context->holdsBack(thread))
            return;
        connection.disconnect();
        // A thread resumed by other means has left this wait, even when it
        // waits again in another.
        if (!thread || !ThreadExtraSpace::parkedWith(thread, ticket))
            return;
        ScriptContext::MemoryLimitScope unlimited(*context, false);
        const int top = lua_gettop(thread);
        const int n = EventBridge::pushArguments(thread, arguments);
        struct Restore {
            lua_State* thread;
            int top;
            ~Restore() {
                if (lua_gettop(thread) > top)
                    lua_settop(thread, top);
            }
        } restore{thread, top};
        // Keeps the thread referenced while it runs; the slot lets go of it.
        const ThreadRef running = waiting;
        waiting.reset();
        context->resume(thread, n);
    }

    Reflection::Connection connection;
    std::uint32_t ticket = 0;  // of the wait

private:
    ScriptContext* context;
    ThreadRef waiting;
};

// The object of the event as a signal source; an error when it is gone.
Reflection::SignalSource* liveSource(const EventPayload& event, std::shared_ptr<Reflection::DescribedBase>& object) {
    object = event.object.lock();
    Reflection::SignalSource* source = sourceOf(object.get());
    if (!source)
        throw std::runtime_error("The event has been deleted");
    return source;
}

// Calls the slot, printing what it throws, so that the signal's other
// handlers still run.
void connectSlot(const EventPayload& event, const std::shared_ptr<WaitScriptSlot>& slot) {
    std::shared_ptr<Reflection::DescribedBase> object;
    Reflection::SignalSource* source = liveSource(event, object);
    auto handler = [slot](const std::vector<Value>& arguments) {
        try {
            slot->onSignal(arguments);
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "Exception caught in TGenericSlotWrapper. %s",
                                            e.what());
        }
    };
    typedef Reflection::TGenericSlotWrapper<decltype(handler)> Wrapper;
    event.signal->connectGeneric(source, std::make_shared<Wrapper>(std::move(handler)), slot->connection);
}

EventPayload& checkEvent(lua_State* L) {
    if (auto* event = tagged<EventPayload>(L, 1, &EVENT_TAG))
        return *event;
    return *static_cast<EventPayload*>(checkByUpvalue(L, 1, SIGNAL_META_UPVALUE, SIGNAL_META));
}

// A connection's slot is its own handler (it prints what a firing throws)
// and the very slot the signal's handler list owns.
int eventConnect(lua_State* L) {
    EventPayload& event = checkEvent(L);
    std::shared_ptr<Reflection::DescribedBase> object;
    Reflection::SignalSource* source = liveSource(event, object);
    auto* context = static_cast<ScriptContext*>(lua_touserdata(L, lua_upvalueindex(CONTEXT_UPVALUE)));
    const RecordsPointer& records = *static_cast<RecordsPointer*>(lua_touserdata(L, lua_upvalueindex(RECORDS_UPVALUE)));
    // The connection counts against the script's memory while it lives.
    records->reserve(L, context);
    auto slot = std::make_unique<FunctionScriptSlot>(context, L, 2);
    // The slot's record takes the link as it is made (should connecting
    // fail, the slot goes and retires it). The signal's handler list takes
    // the slot over; the source, held here, keeps the list and the slot.
    // The handle's name of the link is made before anything that may
    // collect.
    FunctionScriptSlot* made = slot.get();
    const ConnectionRecords::Name link = records->take();
    made->records = records;
    made->record = link.record;
    link.record->link = event.signal->connectValues(source, std::move(slot));
    new (lua_newuserdata(L, sizeof(ConnectionPayload))) ConnectionPayload{link, &CONNECTION_TAG};
    lua_pushvalue(L, lua_upvalueindex(CONNECTION_META_UPVALUE));
    lua_setmetatable(L, -2);
    return 1;
}

int eventWait(lua_State* L) {
    EventPayload& event = checkEvent(L);
    // Yields first: where the thread cannot yield, Lua raises its error
    // here and nothing is left connected to resume the thread later.
    const int result = lua_yield(L, 0);
    auto slot = std::make_shared<WaitScriptSlot>(
        static_cast<ScriptContext*>(lua_touserdata(L, lua_upvalueindex(CONTEXT_UPVALUE))), L);
    connectSlot(event, slot);
    slot->ticket = ThreadExtraSpace::park(L);
    return result;
}

std::string keyText(lua_State* L) {
    return lua_isstring(L, 2) ? std::string(lua_tostring(L, 2)) : std::string(luaL_typename(L, 2));
}

// The key at index 2 is a string or number whose text, up to its first
// zero byte (as keyText reads it), is the word.
bool keyIs(lua_State* L, const char* word) { return lua_isstring(L, 2) && std::strcmp(lua_tostring(L, 2), word) == 0; }

// keyIs, first comparing the key with the word's string at the upvalue.
bool keyIs(lua_State* L, const char* word, int upvalue) {
    return lua_rawequal(L, 2, lua_upvalueindex(upvalue)) || keyIs(L, word);
}

void requireLive(lua_State* L, const EventPayload& event) {
    if (event.object.expired())
        throw std::runtime_error("The " + keyText(L) + " event has been deleted");
}

int eventIndex(lua_State* L) {
    EventPayload& event = checkEvent(L);
    requireLive(L, event);
    if (keyIs(L, "connect", CONNECT_KEY_UPVALUE))
        lua_pushvalue(L, lua_upvalueindex(CONNECT_UPVALUE));
    else if (keyIs(L, "wait", WAIT_KEY_UPVALUE))
        lua_pushvalue(L, lua_upvalueindex(WAIT_UPVALUE));
    else if (keyIs(L, "disconnect", DISCONNECT_KEY_UPVALUE))
        throw std::runtime_error("Event:disconnect() has been deprecated. Use connection object returned by connect()");
    else
        throw std::runtime_error(keyText(L) + " is not a valid member");
    return 1;
}

int eventNewIndex(lua_State* L) {
    EventPayload& event = checkEvent(L);
    requireLive(L, event);
    throw std::runtime_error(keyText(L) + " cannot be assigned to");
}

// Releases what the userdata holds, leaving it valid and empty.
int eventGc(lua_State* L) {
    checkEvent(L).object.reset();
    return 0;
}

int eventToString(lua_State* L) {
    EventPayload& event = checkEvent(L);
    const std::string text = "Signal " + event.signal->name.toString();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

ConnectionPayload& checkConnection(lua_State* L, int index) {
    if (auto* connection = tagged<ConnectionPayload>(L, index, &CONNECTION_TAG))
        return *connection;
    return *static_cast<ConnectionPayload*>(checkByUpvalue(L, index, CONNECTION_META_UPVALUE, CONNECTION_META));
}

// Disconnecting may end the slot, which retires the record (the link it
// holds is not used after that).
int connectionDisconnect(lua_State* L) {
    const ConnectionRecords::Name& link = checkConnection(L, 1).link;
    if (link.current())
        link.record->link.disconnect();
    return 0;
}

int connectionIndex(lua_State* L) {
    const ConnectionPayload& connection = checkConnection(L, 1);
    if (keyIs(L, "disconnect", DISCONNECT_KEY_UPVALUE))
        lua_pushvalue(L, lua_upvalueindex(DISCONNECT_UPVALUE));
    else if (keyIs(L, "connected"))
        lua_pushboolean(L, connection.connected());
    else
        throw std::runtime_error(keyText(L) + " is not a valid member");
    return 1;
}

int connectionNewIndex(lua_State* L) {
    checkConnection(L, 1);
    throw std::runtime_error(keyText(L) + " cannot be assigned to");
}

// Two handles of one link are equal.
int connectionEq(lua_State* L) {
    auto* a = static_cast<ConnectionPayload*>(testUdata(L, 1, CONNECTION_META));
    auto* b = static_cast<ConnectionPayload*>(testUdata(L, 2, CONNECTION_META));
    lua_pushboolean(L, a && b && a->link.record == b->link.record && a->link.generation == b->link.generation);
    return 1;
}

// The holder of the state's share of its connection records; the slots
// hold the others.
int recordsGc(lua_State* L) {
    static_cast<RecordsPointer*>(lua_touserdata(L, 1))->reset();
    return 0;
}

void pushRecordsHolder(lua_State* L) {
    new (lua_newuserdata(L, sizeof(RecordsPointer))) RecordsPointer();
    lua_newtable(L);
    lua_pushcfunction(L, guarded<recordsGc>);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    *static_cast<RecordsPointer*>(lua_touserdata(L, -1)) = std::make_shared<ConnectionRecords>();
}

int connectionToString(lua_State* L) {
    lua_pushliteral(L, "Connection");
    return 1;
}

// Registry key of the weak-valued cache of event userdata.
char signalCacheKey;

// (__index of both is set apart, below.)
const luaL_Reg eventMethods[] = {
    {"__newindex", eventNewIndex}, {"__gc", eventGc}, {"__tostring", eventToString}, {nullptr, nullptr}};
const luaL_Reg connectionMethods[] = {
    {"__newindex", connectionNewIndex}, {"__eq", connectionEq}, {"__tostring", connectionToString}, {nullptr, nullptr}};

}  // namespace

void EventBridge::registerMetatables(lua_State* L) {
    // The upvalues of every method of both metatables, in their order: the
    // two metatables (made empty here, filled below), then the closures of
    // connect, wait and disconnect, whose own upvalues are the guard's slot
    // and the two metatables, at the same indices, the holder of the
    // connection records and the script context.
    luaL_newmetatable(L, SIGNAL_META);
    luaL_newmetatable(L, CONNECTION_META);
    const int first = lua_gettop(L) - 1;
    pushRecordsHolder(L);
    const int holder = lua_gettop(L);
    for (lua_CFunction function : {guarded<eventConnect>, guarded<eventWait>, guarded<connectionDisconnect>}) {
        lua_pushnil(L);
        lua_pushvalue(L, first);
        lua_pushvalue(L, first + 1);
        lua_pushvalue(L, holder);
        lua_pushlightuserdata(L, ScriptContext::getContext(L));
        lua_pushcclosure(L, function, 5);
    }
    lua_remove(L, holder);
    for (const char* key : {"connect", "wait", "disconnect"})
        lua_pushstring(L, key);
    const int upvalues = 8;
    for (int i = 0; i < upvalues; ++i)
        lua_pushvalue(L, first + i);
    registerMetatable(L, SIGNAL_META, eventMethods, upvalues);
    for (int i = 0; i < upvalues; ++i)
        lua_pushvalue(L, first + i);
    registerMetatable(L, CONNECTION_META, connectionMethods, upvalues);
    // Member reads, what scripts do most with events and connections: the
    // two __index functions carry their guard themselves, without the
    // registration list's indirection, with the same upvalues at the same
    // indices (the guard's slot left empty).
    const struct {
        const char* meta;
        lua_CFunction index;
    } reads[] = {{SIGNAL_META, guarded<eventIndex>}, {CONNECTION_META, guarded<connectionIndex>}};
    for (const auto& read : reads) {
        luaL_getmetatable(L, read.meta);
        lua_pushnil(L);
        for (int i = 0; i < upvalues; ++i)
            lua_pushvalue(L, first + i);
        lua_pushcclosure(L, read.index, upvalues + 1);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
    }
    lua_settop(L, first - 1);
    pushSignalCache(L);
    lua_pop(L, 1);
}

void EventBridge::pushSignalCache(lua_State* L) {
    lua_pushlightuserdata(L, &signalCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_pushlightuserdata(L, &signalCacheKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void EventBridge::pushSignal(lua_State* L, const Reflection::SignalDescriptor* signal,
                             const std::shared_ptr<Reflection::DescribedBase>& object, int cacheIndex) {
    Reflection::SignalSource* source = sourceOf(object.get());
    if (!signal || !source) {
        lua_pushnil(L);
        return;
    }
    void* key = &signal->findSignal(source);
    lua_pushlightuserdata(L, key);
    lua_rawget(L, cacheIndex);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        new (lua_newuserdata(L, sizeof(EventPayload))) EventPayload{object, signal, &EVENT_TAG};
        luaL_getmetatable(L, SIGNAL_META);
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, key);
        lua_pushvalue(L, -2);
        lua_rawset(L, cacheIndex);
    }
}

int EventBridge::pushArguments(lua_State* L, const std::vector<Value>& arguments) {
    // The thread is not running: a Lua error here would end the process.
    if (arguments.size() > 1000 || !lua_checkstack(L, static_cast<int>(arguments.size()) + 3))
        throw std::runtime_error("too many arguments");
    for (const Value& argument : arguments) {
        if (auto* property = argument.tryGet<const Reflection::PropertyDescriptor*>()) {
            if (*property)
                lua_pushstring(L, (*property)->name.toString().c_str());
            else
                lua_pushnil(L);
            continue;
        }
        const int n = pushValue(L, argument);
        if (n == 0)
            lua_pushnil(L);
        else if (n > 1)
            lua_pop(L, n - 1);
    }
    return static_cast<int>(arguments.size());
}

}  // namespace Lua
}  // namespace VNT
