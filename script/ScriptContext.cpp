#include "script/ScriptContext.h"

#include "core/content/ContentId.h"
#include "core/content/IContentProvider.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
#include "core/stats/TypedStatsItem.h"
#include "core/worker_thread.h"
#include "script/EventBridge.h"
#include "script/FunctionRef.h"
#include "script/InstanceBridge.h"
#include "script/LuaApi.h"
#include "script/Script.h"
#include "script/ThreadExtraSpace.h"
#include "script/ValueConversion.h"
#include "script/ValueTypes.h"
#include "script/WaitingThreads.h"
#include "world/model/Workspace.h"

#include "V3D/System.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace VNT {

const char sScriptContext[] = "ScriptContext";

using Reflection::Value;

namespace {

std::atomic<int> openStateCount{0};
std::atomic<int> timedOutCount{0};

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

// Largest script that dofile and loadfile read from content.
const std::size_t MAX_SCRIPT_BYTES = 16u << 20;

// The sources of stack listings are cut by Lua's chunk-id rule to this size
// (terminator included).
const std::size_t SHORT_SOURCE_SIZE = 64;

const Reflection::PropertyDescriptor* scriptsDisabledDescriptor = nullptr;

typedef std::shared_ptr<Reflection::DescribedBase> ObjectPointer;
typedef std::shared_ptr<Lua::ThreadRef::Node> NodePointer;

int currentIdentity() {
    Security::Context* context = Security::Context::current();
    return context ? context->getIdentity() : 0;
}

ScriptContext& contextOf(lua_State* L) {
    ScriptContext* context = ScriptContext::getContext(L);
    if (!context)
        throw std::runtime_error("No script context");
    return *context;
}

// Lua's chunk-id rule: "=name" shows name, "@file" the file (its end when
// long), any other source [string "first line..."].
std::string shortSource(const char* source, std::size_t size) {
    if (*source == '=')
        return std::string(source + 1).substr(0, size - 1);
    if (*source == '@') {
        std::string file(source + 1);
        const std::size_t room = size - sizeof(" '...' ");
        if (file.size() > room)
            return "..." + file.substr(file.size() - room);
        return file;
    }
    const std::string text(source);
    std::size_t length = text.find_first_of("\n\r");
    const bool cut = length != std::string::npos;
    if (!cut)
        length = text.size();
    const std::size_t room = size - sizeof(" [string \"...\"] ");
    if (length > room)
        length = room;
    if (cut || length < text.size())
        return "[string \"" + text.substr(0, length) + "...\"]";
    return "[string \"" + text + "\"]";
}

// Object userdata.

int objectGc(lua_State* L) {
    static_cast<ObjectPointer*>(lua_touserdata(L, 1))->~ObjectPointer();
    return 0;
}

int objectToString(lua_State* L) {
    auto* object = static_cast<ObjectPointer*>(Lua::testUdata(L, 1, Lua::OBJECT_META));
    std::string text;
    if (object && *object) {
        if (auto* instance = dynamic_cast<Instance*>(object->get()))
            text = instance->getName();
        else
            text = (*object)->getDescriptor().name.toString();
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Enum userdata: a pointer to a permanent descriptor.

typedef std::vector<const Reflection::EnumDescriptor*> EnumCollection;

const void* enumPointer(lua_State* L, int index, const char* meta) {
    auto* p = static_cast<const void* const*>(Lua::testUdata(L, index, meta));
    return p ? *p : nullptr;
}

template <const char* const* Meta>
int enumEq(lua_State* L) {
    const void* a = enumPointer(L, 1, *Meta);
    lua_pushboolean(L, a && a == enumPointer(L, 2, *Meta));
    return 1;
}

int enumsToString(lua_State* L) {
    lua_pushliteral(L, "Enums");
    return 1;
}

int enumToString(lua_State* L) {
    auto* descriptor = static_cast<const Reflection::EnumDescriptor*>(enumPointer(L, 1, Lua::ENUM_META));
    lua_pushstring(L, descriptor ? descriptor->name.toString().c_str() : "");
    return 1;
}

int enumItemToString(lua_State* L) {
    auto* item = static_cast<const Reflection::EnumDescriptor::Item*>(enumPointer(L, 1, Lua::ENUM_ITEM_META));
    if (!item) {
        lua_pushliteral(L, "");
        return 1;
    }
    const std::string text = "Enum." + item->owner.name.toString() + "." + item->name.toString();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int enumsIndex(lua_State* L) {
    luaL_checkudata(L, 1, Lua::ENUMS_META);
    const char* key = luaL_checkstring(L, 2);
    const Reflection::EnumDescriptor* descriptor = Reflection::EnumDescriptor::findEnum(key);
    if (!descriptor)
        throw std::runtime_error(std::string(key) + " is not a valid EnumItem");
    ScriptContext::pushEnum(L, descriptor);
    return 1;
}

int enumIndex(lua_State* L) {
    luaL_checkudata(L, 1, Lua::ENUM_META);
    auto* descriptor = static_cast<const Reflection::EnumDescriptor*>(enumPointer(L, 1, Lua::ENUM_META));
    const char* key = luaL_checkstring(L, 2);
    const Reflection::EnumDescriptor::Item* item = descriptor->itemFromName(key);
    if (!item)
        throw std::runtime_error(std::string(key) + " is not a valid EnumItem");
    ScriptContext::pushEnumItem(L, item);
    return 1;
}

int enumItemIndex(lua_State* L) {
    luaL_checkudata(L, 1, Lua::ENUM_ITEM_META);
    auto* item = static_cast<const Reflection::EnumDescriptor::Item*>(enumPointer(L, 1, Lua::ENUM_ITEM_META));
    const char* key = luaL_checkstring(L, 2);
    if (!std::strcmp(key, "Name"))
        lua_pushstring(L, item->name.toString().c_str());
    else if (!std::strcmp(key, "Value"))
        lua_pushinteger(L, item->value);
    else
        throw std::runtime_error(std::string(key) + " is not a valid member");
    return 1;
}

template <const char* const* Text>
int cannotModify(lua_State*) {
    throw std::runtime_error(*Text);
}

const char* const enumsFixed = "Enums cannot be modified";
const char* const enumFixed = "Enum cannot be modified";
const char* const enumItemFixed = "EnumItem cannot be modified";

void enumMetatable(lua_State* L, const char* name, lua_CFunction eq, lua_CFunction toString, lua_CFunction index,
                   lua_CFunction newIndex) {
    luaL_newmetatable(L, name);
    lua_pushcfunction(L, index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, newIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, eq);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, toString);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
}

void pushCachedPointer(lua_State* L, Lua::PrivateSlot cache, const char* meta, const void* pointer) {
    Lua::pushPrivate(L, cache);
    lua_pushlightuserdata(L, const_cast<void*>(pointer));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *static_cast<const void**>(lua_newuserdata(L, sizeof(void*))) = pointer;
        luaL_getmetatable(L, meta);
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, const_cast<void*>(pointer));
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

// The shared globals.

int luaPrint(lua_State* L) {
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    std::string text;
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        std::size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        if (!s)
            throw std::runtime_error("'tostring' must return a string to 'print'");
        if (i > 1)
            text += ' ';
        text.append(s, length);
        lua_pop(L, 1);
    }
    StandardOut::singleton()->print(MessageType::Output, "%s", text.c_str());
    return 0;
}

int luaTick(lua_State* L) {
    lua_pushnumber(L, V3D::System::getTick());
    return 1;
}

int luaTime(lua_State* L) {
    RunService* runService = ServiceProvider::find<RunService>(&contextOf(L));
    lua_pushnumber(L, runService ? runService->getGameTime() : 0.0);
    return 1;
}

int luaPrintIdentity(lua_State* L) {
    const int identity = currentIdentity();
    const int n = lua_gettop(L);
    if (n > 0 && lua_isstring(L, n))
        StandardOut::singleton()->print(MessageType::Output, "%s %d", lua_tostring(L, n), identity);
    else
        StandardOut::singleton()->print(MessageType::Output, "Current identity is %d", identity);
    return 0;
}

// Compiles the script at the content address; the chunk is named after the
// address. Answers Lua's load status, with the function or the message on
// top of the stack.
int loadContent(lua_State* L, const std::string& address) {
    static const Name& contentProviderName = Name::declare("ContentProvider");
    auto* provider =
        dynamic_cast<IContentProvider*>(ServiceProvider::findOrCreateService(&contextOf(L), contentProviderName));
    if (!provider)
        throw std::runtime_error("Unable to load " + address);
    std::unique_ptr<std::istream> stream = provider->getContent(ContentId(address));
    std::string source;
    char buffer[4096];
    while (stream && *stream) {
        stream->read(buffer, sizeof(buffer));
        source.append(buffer, static_cast<std::size_t>(stream->gcount()));
        if (source.size() > MAX_SCRIPT_BYTES)
            throw std::runtime_error("Unable to load " + address);
    }
    const std::string chunkName = "@" + address;
    return luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str());
}

int luaDofile(lua_State* L) {
    Security::Context::requirePermission(1, "dofile");
    const std::string address = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (loadContent(L, address) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// Reads its own first argument (the name), whatever else was passed.
int luaLoadfile(lua_State* L) {
    Security::Context::requirePermission(1, "loadfile");
    if (lua_type(L, 1) != LUA_TSTRING)
        throw std::runtime_error("String expected");
    const std::string address = lua_tostring(L, 1);
    if (loadContent(L, address) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int luaStats(lua_State* L) {
    Security::Context::requirePermission(1, "Stats");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(&contextOf(L));
    Stats::StatsService* stats = provider ? provider->create<Stats::StatsService>() : nullptr;
    ScriptContext::pushInstance(L, shared_from(stats));
    return 1;
}

int luaVersion(lua_State* L) {
    const std::string text = ScriptContext::getVersion();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int luaSettings(lua_State* L) {
    Security::Context::requirePermission(1, "settings()");
    ScriptContext::pushInstance(L, GlobalSettings::singleton());
    return 1;
}

// wait(seconds): parks the thread; it resumes with the accumulated step
// time and the game time.
int luaWait(lua_State* L) {
    const double seconds = lua_type(L, 1) == LUA_TNUMBER ? lua_tonumber(L, 1) : 0.0;
    Lua::WaitingThreads* queue = contextOf(L).getWaitQueue();
    if (!queue)
        throw std::runtime_error("No script context");
    // Yields first: where the thread cannot yield, Lua raises its error
    // here and no entry is left behind to resume the thread later.
    const int result = lua_yield(L, 0);
    queue->queue(L, seconds);
    return result;
}

// delay(seconds, f): runs f later in a new thread made from the caller's,
// with its sandbox and identity.
int luaDelay(lua_State* L) {
    if (lua_gettop(L) < 2)
        throw std::runtime_error("delay function requires 2 arguments");
    const double seconds = lua_type(L, 1) == LUA_TNUMBER ? lua_tonumber(L, 1) : 0.0;
    Lua::WaitingThreads* queue = contextOf(L).getWaitQueue();
    if (!queue)
        throw std::runtime_error("No script context");
    lua_State* thread = Lua::ThreadExtraSpace::newThread(L);
    if (!thread)
        throw std::runtime_error("Unable to create a new thread");
    lua_pushvalue(L, 2);
    lua_xmove(L, thread, 1);
    queue->queue(thread, seconds);
    lua_pop(L, 1);
    return 0;
}

int panic(lua_State* L) {
    StandardOut::singleton()->print(MessageType::Error, "Unprotected error in call to Lua API (%s)\n",
                                    Lua::errorText(L, -1).c_str());
    return 0;
}

void setFunction(lua_State* L, const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setglobal(L, name);
}

// The "Source" and "Disabled" of a script, through its reflected members.
bool readMember(Instance* script, const char* name, Value& value) {
    const auto& properties = script->getDescriptor().properties;
    auto it = properties.findDescriptor(name);
    if (it == properties.end())
        return false;
    (*it)->getValue(script, value);
    return true;
}

// Takes the thread off the stack of the thread it was created on.
void dropThread(lua_State* parent, lua_State* thread) {
    for (int i = lua_gettop(parent); i > 0; --i)
        if (lua_tothread(parent, i) == thread) {
            lua_remove(parent, i);
            return;
        }
}

}  // namespace

// Registration.

void ScriptContext::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // Shown in the property grid, never written to files.
    scriptsDisabledDescriptor = &property<ScriptContext>("ScriptsDisabled", "State", &ScriptContext::scriptsDisabled,
                                                         PropertyFlags::Shown,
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
    return versionText();
}

int ScriptContext::openStates() { return openStateCount; }

ScriptContext::ScriptContext() { setName("Script Context"); }

// A context that still holds its state (one never put in a data model)
// closes it, so the state and its memory do not outlive it.
ScriptContext::~ScriptContext() {
    if (state)
        closeState();
}

// The state.

void ScriptContext::openState() {
    if (state)
        return;
    allocCounters = std::make_unique<ScriptAllocator::Counters>();
    lua_State* L = lua_newstate(&ScriptAllocator::allocate, allocCounters.get());
    if (!L)
        throw std::runtime_error("Failed to create Lua state");
    state = L;
    ++openStateCount;
    lua_atpanic(L, panic);
    Lua::ThreadExtraSpace::stateOpened(L);

    lua_pushlightuserdata(L, this);
    Lua::setPrivate(L, Lua::CONTEXT_SLOT);
    Lua::createPrivateTables(L);

    lua_pushcfunction(L, luaopen_base);
    lua_pushstring(L, "");
    lua_call(L, 1, 0);
    const struct {
        const char* name;
        lua_CFunction open;
    } libraries[] = {{LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_TABLIBNAME, luaopen_table}};
    for (const auto& library : libraries) {
        lua_pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    Lua::ThreadExtraSpace::installCoroutineFunctions(L);

    enumMetatable(L, Lua::ENUMS_META, enumEq<&Lua::ENUMS_META>, enumsToString, Lua::guarded<enumsIndex>,
                  Lua::guarded<cannotModify<&enumsFixed>>);
    enumMetatable(L, Lua::ENUM_META, enumEq<&Lua::ENUM_META>, enumToString, Lua::guarded<enumIndex>,
                  Lua::guarded<cannotModify<&enumFixed>>);
    enumMetatable(L, Lua::ENUM_ITEM_META, enumEq<&Lua::ENUM_ITEM_META>, enumItemToString,
                  Lua::guarded<enumItemIndex>, Lua::guarded<cannotModify<&enumItemFixed>>);
    // Member access keeps the value types' metatables at hand: they come first.
    Lua::ValueTypes::registerMetatables(L);
    luaL_newmetatable(L, Lua::OBJECT_META);
    lua_pushcfunction(L, objectGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, Lua::guarded<objectToString>);
    lua_setfield(L, -2, "__tostring");
    Lua::InstanceBridge::registerMembers(L);
    lua_pop(L, 1);
    Lua::ValueTypes::registerConstructors(L);
    Lua::EventBridge::registerMetatables(L);
    lua_newtable(L);
    Lua::setPrivate(L, Lua::FUNCTION_CACHE);
    Lua::ThreadRef::Node::registerMetatable(L);
    for (Lua::PrivateSlot cache : {Lua::ENUMS_CACHE, Lua::ENUM_CACHE, Lua::ENUM_ITEM_CACHE}) {
        lua_newtable(L);
        Lua::setPrivate(L, cache);
    }

    lua_pushlightuserdata(L, &objectCacheKey);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    mainNode = Lua::ThreadRef::Node::create(L);
    waitQueue = std::make_unique<Lua::WaitingThreads>(this);
    setGlobals();
    bool hooked;
    {
        std::lock_guard<std::mutex> lock(timeoutMutex);
        hooked = watchdog;
    }
    if (hooked)
        installHook();
}

void ScriptContext::setGlobals() {
    lua_State* L = state;
    Instance* root = this;
    while (root->getParent())
        root = root->getParent();
    pushInstance(L, shared_from(root));
    lua_setglobal(L, "game");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(this);
    pushInstance(L, shared_from(provider ? provider->find<Workspace>() : nullptr));
    lua_setglobal(L, "workspace");
    lua_newtable(L);
    lua_setglobal(L, "shared");
    setFunction(L, "print", Lua::guarded<luaPrint>);
    setFunction(L, "tick", Lua::guarded<luaTick>);
    setFunction(L, "time", Lua::guarded<luaTime>);
    setFunction(L, "printidentity", Lua::guarded<luaPrintIdentity>);
    setFunction(L, "dofile", Lua::guarded<luaDofile>);
    setFunction(L, "loadfile", Lua::guarded<luaLoadfile>);
    setFunction(L, "stats", Lua::guarded<luaStats>);
    setFunction(L, "version", Lua::guarded<luaVersion>);
    setFunction(L, "wait", Lua::guarded<luaWait>);
    setFunction(L, "delay", Lua::guarded<luaDelay>);
    pushEnums(L);
    lua_setglobal(L, "Enum");
}

void ScriptContext::closeState() {
    if (!state)
        return;
    trustedSandbox.reset();
    waitQueue.reset();
    try {
        if (mainNode)
            mainNode->releaseAll();
        for (const auto& known : scripts)
            if (std::shared_ptr<Instance> script = known.second.lock())
                stopScript(script.get());
        for (const auto& weak : scriptNodes)
            if (NodePointer node = weak.lock())
                node->releaseAll();
        scriptNodes.clear();
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "Exception thrown while cleaning up Lua: %s", e.what());
    }
    Lua::ThreadExtraSpace::stateClosing(state);
    lua_close(state);
    state = nullptr;
    mainNode.reset();
    --openStateCount;
    std::int32_t bytes = 0, blocks = 0;
    allocCounters->read(bytes, blocks);
    allocCounters->resetPeaks();
    if (openStateCount == 0 && (bytes != 0 || blocks != 0))
        StandardOut::singleton()->print(MessageType::Error, "Script memory leaks: %d bytes, %d blocks", bytes, blocks);
}

void ScriptContext::collectGarbage() {
    if (state)
        lua_gc(state, LUA_GCCOLLECT, 0);
}

unsigned ScriptContext::liveThreads() const {
    return state ? static_cast<unsigned>(Lua::ThreadExtraSpace::liveThreads(state)) : 0u;
}

ScriptContext* ScriptContext::getContext(lua_State* L) {
    Lua::pushPrivate(L, Lua::CONTEXT_SLOT);
    auto* context = static_cast<ScriptContext*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return context;
}

void ScriptContext::pushInstance(lua_State* L, const std::shared_ptr<Instance>& instance) {
    pushObject(L, std::static_pointer_cast<Reflection::DescribedBase>(instance));
}

void ScriptContext::pushObject(lua_State* L, const ObjectPointer& object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, &objectCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, object.get());
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        void* block = lua_newuserdata(L, sizeof(ObjectPointer));
        new (block) ObjectPointer(object);
        luaL_getmetatable(L, Lua::OBJECT_META);
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, object.get());
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

void ScriptContext::pushEnums(lua_State* L) {
    pushCachedPointer(L, Lua::ENUMS_CACHE, Lua::ENUMS_META, &Reflection::EnumDescriptor::allEnums());
}

void ScriptContext::pushEnum(lua_State* L, const Reflection::EnumDescriptor* descriptor) {
    if (!descriptor)
        lua_pushnil(L);
    else
        pushCachedPointer(L, Lua::ENUM_CACHE, Lua::ENUM_META, descriptor);
}

void ScriptContext::pushEnumItem(lua_State* L, const Reflection::EnumDescriptor::Item* item) {
    if (!item)
        lua_pushnil(L);
    else
        pushCachedPointer(L, Lua::ENUM_ITEM_CACHE, Lua::ENUM_ITEM_META, item);
}

// Sandboxes and identities.

void ScriptContext::makeSandbox(lua_State* thread) {
    lua_newtable(thread);
    lua_newtable(thread);
    lua_pushvalue(thread, LUA_GLOBALSINDEX);
    lua_setfield(thread, -2, "__index");
    lua_setmetatable(thread, -2);
    lua_replace(thread, LUA_GLOBALSINDEX);
}

void ScriptContext::setThreadIdentity(lua_State* thread, int identity) {
    Lua::pushPrivate(thread, Lua::IDENTITY_TABLE);
    lua_pushvalue(thread, LUA_GLOBALSINDEX);
    lua_pushnumber(thread, identity);
    lua_rawset(thread, -3);
    lua_pop(thread, 1);
    if (DebugSettings::singleton()->getIoEnabled()) {
        lua_pushcfunction(thread, luaopen_io);
        lua_pushstring(thread, LUA_IOLIBNAME);
        lua_call(thread, 1, 0);
    }
    lua_pushcfunction(thread, Lua::guarded<luaSettings>);
    lua_setfield(thread, LUA_GLOBALSINDEX, "settings");
}

int ScriptContext::getThreadIdentity(lua_State* thread) {
    Lua::pushPrivate(thread, Lua::IDENTITY_TABLE);
    lua_pushvalue(thread, LUA_GLOBALSINDEX);
    lua_rawget(thread, -2);
    lua_remove(thread, -2);
    const int identity = lua_isnumber(thread, -1) ? static_cast<int>(lua_tointeger(thread, -1)) : 0;
    lua_pop(thread, 1);
    return identity;
}

// Execution.

void ScriptContext::execute(int identity, const std::string& source, const char* name) {
    run(identity, source, name, {});
}

std::vector<Value> ScriptContext::executeForResults(int identity, const std::string& source, const char* name,
                                                    const std::vector<Value>& arguments) {
    return run(identity, source, name, arguments);
}

std::vector<Value> ScriptContext::run(int identity, const std::string& source, const char* name,
                                      const std::vector<Value>& arguments) {
    openState();
    lua_State* parent = state;
    if (identity == 3) {
        if (!trustedSandbox.getState()) {
            lua_State* trusted = Lua::ThreadExtraSpace::newThread(state);
            if (!trusted)
                throw std::runtime_error("Unable to create trusted sandbox thread");
            makeSandbox(trusted);
            setThreadIdentity(trusted, 3);
            trustedSandbox = Lua::ThreadRef(trusted);
            lua_pop(state, 1);
        }
        parent = trustedSandbox.getState();
    }
    lua_State* thread = Lua::ThreadExtraSpace::newThread(parent);
    if (!thread) {
        StandardOut::singleton()->print(MessageType::Error, "ScriptContext::execute: Unable to create a new thread");
        throw std::runtime_error("Unable to create a new thread");
    }
    struct Drop {
        lua_State* parent;
        lua_State* thread;
        ~Drop() { dropThread(parent, thread); }
    } drop{parent, thread};
    if (identity != 3) {
        makeSandbox(thread);
        setThreadIdentity(thread, identity);
    }
    const std::string chunkName = std::string("=") + (name ? name : "Script");
    if (luaL_loadbuffer(thread, source.data(), source.size(), chunkName.c_str()) != 0) {
        const std::string message = Lua::errorText(thread, -1);
        lua_pop(thread, 1);
        StandardOut::singleton()->print(MessageType::Error, "%s", message.c_str());
        throw std::runtime_error(message);
    }
    return call(thread, arguments);
}

std::vector<Value> ScriptContext::callFunction(const Lua::FunctionRef& function, const std::vector<Value>& arguments) {
    lua_State* thread = function.getState();
    if (!thread)
        throw std::runtime_error("Cannot call a nil function");
    lua_Debug ar;
    if (lua_status(thread) == 0 && !lua_getstack(thread, 0, &ar)) {
        function.push(thread);
        return call(thread, arguments);
    }
    // The thread is suspended (a wait, a yield), running or dead: resuming
    // it would continue or fail its own code instead of calling the
    // function. The call gets a thread of its own with the same globals,
    // and so the same sandbox and identity.
    lua_State* own = Lua::ThreadExtraSpace::newThread(thread);
    struct Drop {
        lua_State* parent;
        lua_State* thread;
        ~Drop() { dropThread(parent, thread); }
    } drop{thread, own};
    function.push(own);
    return call(own, arguments);
}

std::vector<Value> ScriptContext::call(lua_State* thread, const std::vector<Value>& arguments) {
    const int b = lua_gettop(thread);
    const int n = Lua::pushValues(thread, arguments);
    const int status = resume(thread, n);
    if (status == 2) {
        const std::string message = Lua::errorText(thread, -1);
        lua_settop(thread, 0);
        throw std::runtime_error(message);
    }
    const int count = status == 1 ? 0 : std::max(0, lua_gettop(thread) - b + 1);
    std::vector<Value> results;
    try {
        results = Lua::getValues(thread, count);
    } catch (...) {
        lua_pop(thread, count);
        throw;
    }
    lua_pop(thread, count);
    return results;
}

int ScriptContext::resume(lua_State* thread, int n) {
    const int identity = getThreadIdentity(thread);
    int status;
    {
        Security::Impersonator impersonator(identity);
        if (timedOut && identity == 2)
            throw std::runtime_error("Game script timout");
        Lua::ThreadExtraSpace::setWaiting(thread, false);
        status = lua_resume(thread, n);
    }
    if (status == 0)
        return 0;
    if (status == LUA_YIELD) {
        // A thread that yielded on its own (not parked by wait or an event)
        // goes on at the next step.
        if (!Lua::ThreadExtraSpace::isWaiting(thread) && waitQueue)
            waitQueue->queueNext(thread);
        return 1;
    }
    reportError(thread);
    return 2;
}

void ScriptContext::reportError(lua_State* thread) {
    StandardOut::singleton()->print(MessageType::Error, "%s", Lua::errorText(thread, -1).c_str());
    lua_Debug ar;
    if (!DebugSettings::singleton()->getStackTracingEnabled() || !lua_getstack(thread, 0, &ar))
        return;
    const int levels = 12;
    int printed = 0;
    int level = 0;
    for (; level < levels; ++level) {
        if (!lua_getstack(thread, level, &ar))
            break;
        lua_getinfo(thread, "nSlu", &ar);
        if (ar.currentline < 0)
            continue;
        const std::string source = shortSource(ar.source, SHORT_SOURCE_SIZE);
        if (ar.name)
            StandardOut::singleton()->print(MessageType::Info, "%s, line %d - %s %s", source.c_str(), ar.currentline,
                                            ar.namewhat, ar.name);
        else
            StandardOut::singleton()->print(MessageType::Info, "%s, line %d", source.c_str(), ar.currentline);
        ++printed;
    }
    if (printed > 0 && level < levels)
        StandardOut::singleton()->print(MessageType::Info, "   stack end");
}

// Scripts of the world.

void ScriptContext::addScript(Instance* script) {
    auto known = scripts.find(script);
    if (known != scripts.end() && !known->second.expired())
        return;
    scripts[script] = shared_from(script);
    Value disabled;
    if (readMember(script, "Disabled", disabled) && disabled.read<bool>())
        return;
    startScript(shared_from(script));
}

void ScriptContext::removeScript(Instance* script) {
    scripts.erase(script);
    stopScript(script);
    auto it = std::find_if(pendingScripts.begin(), pendingScripts.end(),
                           [script](const std::shared_ptr<Instance>& p) { return p.get() == script; });
    if (it != pendingScripts.end())
        pendingScripts.erase(it);
}

void ScriptContext::stopScript(Instance* script) {
    if (NodePointer* node = script->findAssociation<NodePointer>()) {
        if (*node)
            (*node)->releaseAll();
        node->reset();
    }
}

// An owner hands its script over: it is remembered and started unless it is
// disabled, as addScript does.
void ScriptContext::startScript(Instance* script) { addScript(script); }

void ScriptContext::startScript(const std::shared_ptr<Instance>& script) {
    if (!script)
        return;
    std::shared_ptr<const std::string> source;
    if (!scriptsDisabled) {
        if (auto* s = dynamic_cast<Script*>(script.get())) {
            source = s->getSource();
        } else {
            Value value;
            if (readMember(script.get(), "Source", value))
                source = std::make_shared<const std::string>(value.read<std::string>());
        }
    }
    // A game script would be refused while the context is timed out; it
    // waits for the next pass over the pending scripts instead of failing
    // its owner's start of every script.
    if (!source || timedOut) {
        pendingScripts.push_back(script);
        return;
    }
    const std::string& text = *source;
    openState();
    lua_State* thread = Lua::ThreadExtraSpace::newThread(state);
    if (!thread)
        throw std::runtime_error("Unable to create a new thread for " + script->getName());
    struct Drop {
        lua_State* parent;
        lua_State* thread;
        ~Drop() {
            lua_settop(thread, 0);
            dropThread(parent, thread);
        }
    } drop{state, thread};
    makeSandbox(thread);
    setThreadIdentity(thread, 2);
    NodePointer node = Lua::ThreadRef::Node::create(thread);
    scriptNodes.erase(std::remove_if(scriptNodes.begin(), scriptNodes.end(),
                                     [](const std::weak_ptr<Lua::ThreadRef::Node>& n) { return n.expired(); }),
                      scriptNodes.end());
    scriptNodes.push_back(node);
    script->association<NodePointer>() = node;
    pushInstance(thread, script);
    lua_setfield(thread, LUA_GLOBALSINDEX, "script");
    const std::string chunkName = "=" + script->getFullName();
    if (luaL_loadbuffer(thread, text.data(), text.size(), chunkName.c_str()) != 0) {
        StandardOut::singleton()->print(MessageType::Error, "%s", Lua::errorText(thread, -1).c_str());
        lua_pop(thread, 1);
        return;
    }
    resume(thread, 0);
}

void ScriptContext::setScriptsDisabled(bool value) {
    if (scriptsDisabledDescriptor)
        scriptsDisabledDescriptor->setValue(this, Value(value));
    else
        scriptsDisabled = value;
}

void ScriptContext::onScriptsDisabledChanged(const Reflection::PropertyDescriptor&) {
    if (!scriptsDisabled)
        startPendingScripts();
}

void ScriptContext::startPendingScripts() {
    std::vector<std::shared_ptr<Instance>> pending;
    pending.swap(pendingScripts);
    for (const auto& script : pending)
        startScript(script);
}

// Data model.

void ScriptContext::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    if (runService) {
        runService->Notifier<RunService, RunTransition>::removeListener(this);
        runService->Notifier<RunService, Heartbeat>::removeListener(this);
    }
    if (oldProvider && !newProvider) {
        closeState();
        std::lock_guard<std::mutex> lock(timeoutMutex);
        timeoutCondition.notify_all();
    }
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

// Heartbeat work.

void ScriptContext::onEvent(RunService*, const Heartbeat& event) { onHeartbeat(event); }

void ScriptContext::onHeartbeat(const Heartbeat& event) {
    const double seconds = timeout;
    if (seconds > 0)
        deadline = V3D::System::getTick() + seconds;
    if (timedOut.exchange(0) == 1)
        --timedOutCount;
    const double now = std::floor(V3D::System::getLocalTime());
    if (now >= nextPendingPass) {
        runPendingScripts();
        nextPendingPass = now + 1.0;
    }
    if (waitQueue)
        waitQueue->step(event.gameTime, event.step);
    if (state)
        lua_gc(state, LUA_GCSTEP, 1);
}

void ScriptContext::runPendingScripts() {
    if (scriptsDisabled)
        return;
    startPendingScripts();
}

// The timeout.

int ScriptContext::timedOutContexts() { return timedOutCount; }

void ScriptContext::setTimeout(double seconds) {
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(timeoutMutex);
        timeout = seconds;
        deadline = seconds == 0 ? 0.0 : V3D::System::getTick() + seconds;
        if (seconds == 0)
            return;
        if (watchdog)
            timeoutCondition.notify_all();
        else
            start = watchdog = true;
    }
    if (!start)
        return;
    std::shared_ptr<ScriptContext> self = std::static_pointer_cast<ScriptContext>(shared_from(this));
    std::thread(worker_thread::wrapThreadFunction([self] { watchdogThread(self); }, "ScriptContext Timeout", 0))
        .detach();
    if (state)
        installHook();
}

void ScriptContext::watchdogThread(std::shared_ptr<ScriptContext> context) {
    double remaining = context->timeout;
    while (context->getParent()) {
        std::unique_lock<std::mutex> lock(context->timeoutMutex);
        if (remaining > 0) {
            const auto limit =
                std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(remaining * 1010)));
            context->timeoutCondition.wait_for(lock, limit);
        } else {
            context->timeoutCondition.wait(lock);
        }
        if (context->timeout == 0) {
            remaining = -1;
            continue;
        }
        remaining = context->deadline - V3D::System::getTick();
        if (remaining <= 0) {
            remaining = context->timeout;
            if (context->timedOut.exchange(1) == 0)
                ++timedOutCount;
        }
    }
}

void ScriptContext::installHook() { lua_sethook(state, instructionHook, LUA_MASKCOUNT, 1000); }

void ScriptContext::instructionHook(lua_State* L, lua_Debug*) {
    if (timedOutCount <= 0)
        return;
    ScriptContext* context = getContext(L);
    if (context && context->timedOut && currentIdentity() == 2)
        Lua::raiseText(L, "Game script timout");
}

}  // namespace VNT
