/*
 * Builds a Lua state with its libraries, metatables, caches and globals, tears it down again, and
 * ties both to the context's place in the data model. openState fills the state in dependency
 * order and ends with setGlobals; closeState drops every handle into the state before lua_close,
 * then reads the counters, which outlive it, for leaks. A close asked for while a resumption is on
 * the stack is only noted in closePending. The process-wide count of open states changes under one
 * mutex, because the last close also releases the allocator's shared pools. Objects reach scripts
 * through pushObject, which keeps one userdata for each object in a weak cache.
 */
#include "script/ScriptContext.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
#include "core/stats/TypedStatsItem.h"
#include "script/BaseLibrary.h"
#include "script/EnumBridge.h"
#include "script/EventBridge.h"
#include "script/InstanceBridge.h"
#include "script/LuaApi.h"
#include "script/MemberCache.h"
#include "script/ObjectUserdata.h"
#include "script/Patterns.h"
#include "script/Sandbox.h"
#include "script/TimedLibrary.h"
#include "script/ThreadExtraSpace.h"
#include "script/ValueTypes.h"
#include "script/WaitingThreads.h"
#include "world/model/Workspace.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>

namespace VNT {

const char sScriptContext[] = "ScriptContext";

using Reflection::Value;

namespace {

// Changed only under statesMutex; atomic as well because openStates and the leak report read it
// without the lock.
std::atomic<int> openStateCount{0};

// Held while the count of open states changes, so that the pools are
// released only while no state is open or opening.
std::mutex& statesMutex() {
    // A function-local static is built on first use, so the lock works even when a static
    // initializer elsewhere asks for it first.
    static std::mutex m;
    return m;
}

std::mutex& versionMutex() {
    static std::mutex m;
    return m;
}
std::string& versionText() {
    static std::string text;
    return text;
}

// Registry key of the weak-valued cache of "Object" userdata.
char objectCacheKey;

// Null until registerClass has run; setScriptsDisabled checks for that.
const Reflection::PropertyDescriptor* scriptsDisabledDescriptor = nullptr;

typedef std::shared_ptr<Reflection::DescribedBase> ObjectPointer;
typedef std::shared_ptr<Lua::ThreadRef::Node> NodePointer;

// Lua calls this for an error raised outside any protected call. Returning from it makes Lua end
// the process, so the printed line is the last trace of the cause.
int panic(lua_State* L) {
    StandardOut::singleton()->print(MessageType::Error, "Unprotected error in call to Lua API (%s)\n",
                                    Lua::errorText(L, -1).c_str());
    return 0;
}

}  // namespace

// Registration.

void ScriptContext::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // Shown in the property grid, never written to files.
    scriptsDisabledDescriptor =
        &property<ScriptContext>("ScriptsDisabled", "State", &ScriptContext::scriptsDisabled, PropertyFlags::Shown,
                                 &ScriptContext::onScriptsDisabledChanged);
    function<ScriptContext, void(double)>([](ScriptContext* c, double seconds) { c->setTimeout(seconds); },
                                          "SetTimeout", {{"seconds"}}, 1);
}

void ScriptContext::setVersion(const std::string& text) {
    std::lock_guard<std::mutex> lock(versionMutex());
    versionText() = text;
}

std::string ScriptContext::getVersion() {
    std::lock_guard<std::mutex> lock(versionMutex());
    // The copy is made while the lock is held; handing out a reference would let the caller read
    // the text while setVersion changes it.
    return versionText();
}

int ScriptContext::openStates() { return openStateCount; }

ScriptContext::ScriptContext() { setName("Script Context"); }

// A context that still holds its state (one never put in a data model)
// closes it, so the state and its memory do not outlive it.
ScriptContext::~ScriptContext() {
    // With a depth above 0, closeState would only set closePending and return, and no heartbeat
    // could finish the close once the context is gone.
    runningDepth = 0;
    if (state)
        closeState();
}

// The state.

void ScriptContext::openState() {
    if (state)
        return;
    // Lua gets a raw pointer to this record as the allocator's user data, so it must stay in place
    // until lua_close has returned. Replacing it here destroys the record of the previous state,
    // which was kept after that state closed so that its counts could still be read.
    allocCounters = std::make_unique<ScriptAllocator::Counters>();
    // The limit has no effect on the opening itself, since new counters start disarmed.
    allocCounters->limit = getMemoryLimit();
    allocCounters->refusesLarge = &ScriptContext::refusesLargeBlocks;
    allocCounters->owner = this;
    {
        std::lock_guard<std::mutex> lock(statesMutex());
        // Counted before lua_newstate, which already takes blocks from the pools: otherwise
        // another context closing the last counted state could release the pools in the middle of
        // the opening. The failure path below takes the count back.
        ++openStateCount;
    }
    lua_State* L = lua_newstate(&ScriptAllocator::allocate, allocCounters.get());
    if (!L) {
        std::lock_guard<std::mutex> lock(statesMutex());
        --openStateCount;
        throw std::runtime_error("Failed to create Lua state");
    }
    state = L;
    lua_atpanic(L, panic);
    Lua::ThreadExtraSpace::stateOpened(L);

    lua_pushlightuserdata(L, this);
    Lua::setPrivate(L, Lua::CONTEXT_SLOT);
    Lua::createPrivateTables(L);

    // Lua 5.1 library openers must be called through Lua, not as plain C functions, because they
    // rely on the environment that a call sets up. Only the base, string, math and table libraries
    // are opened here; io, os and the like are not.
    lua_pushcfunction(L, luaopen_base);
    lua_pushstring(L, "");
    lua_call(L, 1, 0);
    const struct {
        const char* name;
        lua_CFunction open;
    } libraries[] = {
        {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_TABLIBNAME, luaopen_table}};
    for (const auto& library : libraries) {
        lua_pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    Lua::Patterns::open(L);
    Lua::ThreadExtraSpace::installCoroutineFunctions(L);

    Lua::EnumBridge::open(L);
    // Member access keeps the value types' metatables at hand: they come first.
    Lua::ValueTypes::registerMetatables(L);
    Lua::InstanceBridge::registerMembers(L);
    Lua::ValueTypes::registerConstructors(L);
    Lua::EventBridge::registerMetatables(L);
    Lua::ThreadRef::Node::registerMetatable(L);
    // These tables have no weak mode, so the enum userdata put in them stay for the life of the
    // state, unlike the objects in the cache below.
    for (Lua::PrivateSlot cache : {Lua::ENUMS_CACHE, Lua::ENUM_CACHE, Lua::ENUM_ITEM_CACHE}) {
        lua_newtable(L);
        Lua::setPrivate(L, cache);
    }

    // The address of objectCacheKey serves as the registry key, so no string or number key can
    // collide with it. Mode "v" lets the collector drop a userdata that no script holds any more,
    // and its entry goes with it.
    lua_pushlightuserdata(L, &objectCacheKey);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    Lua::BaseLibrary::openBodyWrapper(L);

    mainNode = Lua::ThreadRef::Node::create(L);
    waitQueue = std::make_unique<Lua::WaitingThreads>(this);
    setGlobals();
    bool hooked;
    {
        // The flag is copied under the lock and acted on after the lock is released, so
        // installHook does not run with timeoutMutex held.
        std::lock_guard<std::mutex> lock(timeoutMutex);
        hooked = watchdog;
    }
    if (hooked)
        installHook();
}

void ScriptContext::setGlobals() {
    lua_State* L = state;
    // Climbs to the topmost ancestor, which becomes "game". For a context without a parent that is
    // the context itself.
    Instance* root = this;
    while (root->getParent())
        root = root->getParent();
    pushInstance(L, shared_from(root));
    lua_setglobal(L, "game");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(this);
    pushInstance(L, shared_from(provider ? provider->find<Workspace>() : nullptr));
    lua_setglobal(L, "workspace");
    // Every identity has a "shared" table of its own (setThreadIdentity):
    // what a game script leaves there, a function or a metatable, is never
    // reached by a script of another identity, which would run it at its
    // own identity.
    lua_newtable(L);
    Lua::setPrivate(L, Lua::SHARED_TABLES);
    Lua::BaseLibrary::open(L);
    pushEnums(L);
    lua_setglobal(L, "Enum");
    Lua::Sandbox::open(L);
    Lua::TimedLibrary::open(L);
}

void ScriptContext::closeState() {
    if (!state)
        return;
    // A resumption is still using the state further down the C++ stack, so freeing it now would
    // leave that code with a dangling lua_State. The caller must not assume that the state is
    // closed on return.
    if (runningDepth > 0) {
        closePending = true;
        return;
    }
    closePending = false;
    // The sandbox thread, the wait queue and the nodes all refer into the state, so they are let
    // go while it still exists.
    trustedSandbox.reset();
    waitQueue.reset();
    try {
        if (mainNode)
            mainNode->releaseAll();
        // The map holds weak pointers; a script destroyed without being removed fails to lock and
        // is passed over.
        for (const auto& known : scripts)
            if (std::shared_ptr<Instance> script = known.second.lock())
                stopScript(script.get());
        for (const auto& weak : scriptNodes)
            if (NodePointer node = weak.lock())
                node->releaseAll();
        scriptNodes.clear();
    } catch (const std::exception& e) {
        // A failure in the cleanup is only reported: the state must still be closed below, or its
        // memory and its place in the count would stay.
        StandardOut::singleton()->print(MessageType::Error, "Exception thrown while cleaning up Lua: %s", e.what());
    }
    Lua::ThreadExtraSpace::stateClosing(state);
    lua_close(state);
    state = nullptr;
    mainNode.reset();
    {
        // The decrement and the release share one lock, so no other context can count itself in
        // between them and take pooled blocks while the pools are purged.
        std::lock_guard<std::mutex> lock(statesMutex());
        if (--openStateCount == 0)
            ScriptAllocator::releasePools();
    }
    // lua_close frees everything through the allocator, so both counts are 0 here unless something
    // was not given back. Only the peaks are reset; the two counts stay readable.
    std::int32_t bytes = 0, blocks = 0;
    allocCounters->read(bytes, blocks);
    allocCounters->resetPeaks();
    if (openStateCount == 0 && (bytes != 0 || blocks != 0))
        StandardOut::singleton()->print(MessageType::Error, "Script memory leaks: %d bytes, %d blocks", bytes, blocks);
}

void ScriptContext::setMemoryLimit(std::int64_t bytes) {
    // A negative value would mean "not set" to getMemoryLimit, so it is stored as 0, no limit. A
    // state that is already open gets the new limit at once.
    memoryLimit = bytes < 0 ? 0 : bytes;
    if (allocCounters)
        allocCounters->limit = memoryLimit;
}

std::int64_t ScriptContext::getMemoryLimit() const {
    if (memoryLimit >= 0)
        return memoryLimit;
    // The setting is in units of 2^20 bytes: 64 gives 67,108,864. Widening before the shift keeps
    // large settings from overflowing, as 4096 gives 4,294,967,296.
    return static_cast<std::int64_t>(DebugSettings::singleton()->getScriptMemoryLimit()) << 20;
}

bool ScriptContext::hasRoomFor(lua_State* L, std::size_t bytes) {
    ScriptContext* context = getContext(L);
    return hasRoomFor(context ? context->allocCounters.get() : nullptr, bytes);
}

bool ScriptContext::hasRoomFor(const ScriptAllocator::Counters* counters, std::size_t bytes) {
    // Without counters, while disarmed or with a limit of 0, everything fits, as in the
    // allocator's own test.
    if (!counters || !counters->armed || counters->limit <= 0)
        return true;
    // Reaching the limit exactly is allowed. With a limit of 1000, 700 bytes held by Lua and 200
    // by the engine, 100 more fit and 101 do not.
    return counters->heldBytes + counters->engineBytes->load() + static_cast<std::int64_t>(bytes) <= counters->limit;
}

// Remembers the setting it finds, so scopes can nest. The pointer is raw: openState must not
// replace the counters while a scope lives. A scope made before the first opening does nothing.
ScriptContext::MemoryLimitScope::MemoryLimitScope(ScriptContext& context, bool armed)
    : counters(context.allocCounters.get()), previous(counters && counters->armed) {
    if (counters)
        counters->armed = armed;
}

ScriptContext::MemoryLimitScope::~MemoryLimitScope() {
    if (counters)
        counters->armed = previous;
}

void ScriptContext::collectGarbage() {
    if (state)
        collect(LUA_GCCOLLECT);
}

namespace {

int collectStep(lua_State* L) {
    // The operation code arrives packed in the pointer value that lua_cpcall hands over as its one
    // argument; it is never dereferenced. Only a step takes a size, here 1.
    const int what = static_cast<int>(reinterpret_cast<std::intptr_t>(lua_touserdata(L, 1)));
    lua_gc(L, what, what == LUA_GCSTEP ? 1 : 0);
    return 0;
}

}  // namespace

// A collection runs protected: what fails in it (a finalizer, memory) is
// reported and the host goes on.
void ScriptContext::collect(int what) {
    // On failure lua_cpcall leaves the error on the stack, to be popped after printing; on success
    // it leaves nothing.
    if (lua_cpcall(state, collectStep, reinterpret_cast<void*>(static_cast<std::intptr_t>(what))) != 0) {
        StandardOut::singleton()->print(MessageType::Error, "%s", Lua::errorText(state, -1).c_str());
        lua_pop(state, 1);
    }
}

unsigned ScriptContext::liveThreads() const {
    return state ? static_cast<unsigned>(Lua::ThreadExtraSpace::liveThreads(state)) : 0u;
}

ScriptContext* ScriptContext::getContext(lua_State* L) {
    Lua::pushPrivate(L, Lua::CONTEXT_SLOT);
    // Null when the slot holds no userdata, which is why hasRoomFor tests the result.
    auto* context = static_cast<ScriptContext*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return context;
}

void ScriptContext::pushInstance(lua_State* L, const std::shared_ptr<Instance>& instance) {
    // Converting to the base first makes every route use the same address as cache key; the
    // address of a derived object can differ from that of its base.
    pushObject(L, std::static_pointer_cast<Reflection::DescribedBase>(instance));
}

void ScriptContext::pushObject(lua_State* L, const ObjectPointer& object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // Looks the object up by address, so that pushing it twice gives the same userdata and scripts
    // can compare objects or use them as table keys. The cache table stays on the stack below the
    // result until the end.
    lua_pushlightuserdata(L, &objectCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, object.get());
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        Lua::pushPrivate(L, Lua::MEMBER_CACHE);
        auto* cache = static_cast<Lua::MemberCache*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        Lua::ObjectUserdata::push(L, object, cache);
        luaL_getmetatable(L, Lua::OBJECT_META);
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, object.get());
        lua_pushvalue(L, -2);
        // The stack is now cache, userdata, address, userdata copy, so the cache is at -4. The
        // store takes the top two and leaves the new userdata on top, just as a hit does.
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

void ScriptContext::pushEnums(lua_State* L) { Lua::EnumBridge::pushEnums(L); }

void ScriptContext::pushEnum(lua_State* L, const Reflection::EnumDescriptor* descriptor) {
    Lua::EnumBridge::pushEnum(L, descriptor);
}

void ScriptContext::pushEnumItem(lua_State* L, const Reflection::EnumDescriptor::Item* item) {
    Lua::EnumBridge::pushEnumItem(L, item);
}

void ScriptContext::setScriptsDisabled(bool value) {
    // The descriptor was registered with onScriptsDisabledChanged, so writing through it is what
    // lets pending scripts start. Before registration only the field is set.
    if (scriptsDisabledDescriptor)
        scriptsDisabledDescriptor->setValue(this, Value(value));
    else
        scriptsDisabled = value;
}

void ScriptContext::onScriptsDisabledChanged(const Reflection::PropertyDescriptor&) {
    // Only enabling acts here; disabling does not stop scripts that already run.
    if (!scriptsDisabled)
        startPendingScripts();
}

// Data model.

void ScriptContext::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    // Taken off the old service before runService is replaced below, or that service would go on
    // notifying this context. The base is named in full because RunService has one notifier for
    // each event type.
    if (runService) {
        runService->Notifier<RunService, RunTransition>::removeListener(this);
        runService->Notifier<RunService, Heartbeat>::removeListener(this);
    }
    // Only leaving for no provider closes the state; a move straight to another provider keeps it.
    // The lock is taken after the close, to wake whoever waits on the condition.
    if (oldProvider && !newProvider) {
        closeState();
        std::lock_guard<std::mutex> lock(timeoutMutex);
        timeoutCondition.notify_all();
    }
    // The stats tree holds the item too, so it is detached before the handle is dropped. Its
    // children read this context through a captured raw pointer.
    if (statsItem) {
        statsItem->setParent(nullptr);
        statsItem.reset();
    }
    if (newProvider) {
        if (Stats::StatsService* stats = newProvider->create<Stats::StatsService>()) {
            statsItem = Creatable<Instance>::createInstance<Stats::Item>();
            statsItem->setName("Lua");
            auto disabled =
                Creatable<Instance>::createInstance<Stats::TypedStatsItem<bool>>([this] { return scriptsDisabled; });
            disabled->setName("disabled");
            disabled->setParent(statsItem.get());
            auto threads =
                Creatable<Instance>::createInstance<Stats::TypedStatsItem<unsigned>>([this] { return liveThreads(); });
            threads->setName("threads");
            threads->setParent(statsItem.get());
            // Attached last, so the item enters the tree with its name and both children in place.
            statsItem->setParent(stats);
        }
        runService = std::dynamic_pointer_cast<RunService>(shared_from(newProvider->create<RunService>()));
    } else {
        runService.reset();
    }
    if (runService) {
        runService->Notifier<RunService, RunTransition>::addListener(this);
        runService->Notifier<RunService, Heartbeat>::addListener(this);
    }
}

void ScriptContext::onEvent(RunService*, const RunTransition&) { collectGarbage(); }

}  // namespace VNT
