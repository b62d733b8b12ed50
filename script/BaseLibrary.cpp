#include "script/BaseLibrary.h"

#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "core/settings/GlobalSettings.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
#include "script/LuaApi.h"
#include "script/ScriptContext.h"
#include "script/ThreadExtraSpace.h"
#include "script/ValueConversion.h"
#include "script/WaitingThreads.h"
#include "world/model/RunService.h"

#include "V3D/System.h"

#include <istream>
#include <memory>
#include <stdexcept>
#include <string>

namespace VNT {
namespace Lua {

namespace {

// Largest script that dofile and loadfile read from content.
const std::size_t MAX_SCRIPT_BYTES = 16u << 20;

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

int luaPrint(lua_State* L) {
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    std::string text;
    // The line is a copy of every argument: print(unpack(t)) of a table
    // naming one long string many times would make one very long line.
    CopyCharge charge(L, "the text", "print");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        std::size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        if (!s)
            throw std::runtime_error("'tostring' must return a string to 'print'");
        charge.add(length + 1);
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
    // The data model's content provider, made when absent: it is not
    // creatable by name, and nothing else need have made it yet (in an
    // empty place without sound, nothing has).
    ContentProvider* provider = ServiceProvider::create<ContentProvider>(&contextOf(L));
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
    return loadText(L, source.data(), source.size(), chunkName.c_str());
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
    WaitingThreads* queue = contextOf(L).getWaitQueue();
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
    WaitingThreads* queue = contextOf(L).getWaitQueue();
    if (!queue)
        throw std::runtime_error("No script context");
    lua_State* thread = ThreadExtraSpace::newThread(L);
    if (!thread)
        throw std::runtime_error("Unable to create a new thread");
    lua_pushvalue(L, 2);
    lua_xmove(L, thread, 1);
    queue->queue(thread, seconds);
    lua_pop(L, 1);
    return 0;
}

// In the order the globals are set.
const luaL_Reg functions[] = {{"print", guarded<luaPrint>},
                              {"tick", guarded<luaTick>},
                              {"time", guarded<luaTime>},
                              {"wait", guarded<luaWait>},
                              {"delay", guarded<luaDelay>},
                              {"printidentity", guarded<luaPrintIdentity>},
                              {"dofile", guarded<luaDofile>},
                              {"loadfile", guarded<luaLoadfile>},
                              {"stats", guarded<luaStats>},
                              {"version", guarded<luaVersion>},
                              {nullptr, nullptr}};

}  // namespace

void BaseLibrary::open(lua_State* L) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaL_register(L, nullptr, functions);
    lua_pop(L, 1);
}

void BaseLibrary::openSettings(lua_State* thread) {
    lua_pushcfunction(thread, guarded<luaSettings>);
    lua_setfield(thread, LUA_GLOBALSINDEX, "settings");
}

// The chunk takes the C function and answers a Lua function that calls it
// and passes its results on through a Lua function of its own: a call of
// the C function in tail position would work too, but this form leaves no
// doubt that the frame below the C function stays. The functions read no
// globals; their environment is an empty table of their own.
const char* const BaseLibrary::BODY_WRAPPER_NAME = "=[C]";

void BaseLibrary::openBodyWrapper(lua_State* L) {
    static const char source[] = "local body = ... "
                                 "local function pass(...) return ... end "
                                 "return function(...) return pass(body(...)) end";
    if (loadText(L, source, sizeof(source) - 1, BODY_WRAPPER_NAME) != 0)
        lua_error(L);
    lua_newtable(L);
    lua_setfenv(L, -2);
    setPrivate(L, BODY_WRAPPER);
}

void BaseLibrary::wrapCFunctionBody(lua_State* thread, int n) {
    const int body = lua_gettop(thread) - n;
    lua_Debug ar;
    if (body < 1 || lua_status(thread) != 0 || lua_getstack(thread, 0, &ar) || !lua_iscfunction(thread, body))
        return;
    if (!lua_checkstack(thread, 2))
        throw std::runtime_error("Unable to start a thread with a C function");
    pushPrivate(thread, BODY_WRAPPER);
    if (!lua_isfunction(thread, -1)) {
        lua_pop(thread, 1);
        throw std::runtime_error("Unable to start a thread with a C function");
    }
    lua_pushvalue(thread, body);
    lua_call(thread, 1, 1);
    lua_replace(thread, body);
}

}  // namespace Lua
}  // namespace VNT
