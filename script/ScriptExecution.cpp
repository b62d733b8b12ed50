// The execution half of the script context: sandboxes and identities,
// running chunks and functions, resuming threads and reporting their
// errors, and starting and stopping the scripts of the world.
#include "script/ScriptContext.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/Security.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "script/BaseLibrary.h"
#include "script/FunctionRef.h"
#include "script/LuaApi.h"
#include "script/Sandbox.h"
#include "script/Script.h"
#include "script/ThreadExtraSpace.h"
#include "script/ValueConversion.h"
#include "script/WaitingThreads.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace VNT {

using Reflection::Value;

namespace {

typedef std::shared_ptr<Lua::ThreadRef::Node> NodePointer;

// The sources of stack listings are cut by Lua's chunk-id rule to this size
// (terminator included).
const std::size_t SHORT_SOURCE_SIZE = 64;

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

// Sandboxes and identities.

void ScriptContext::makeSandbox(lua_State* thread) { Lua::Sandbox::make(thread); }

void ScriptContext::setThreadIdentity(lua_State* thread, int identity) {
    Lua::ThreadExtraSpace::setIdentity(thread, identity);
    Lua::pushPrivate(thread, Lua::SHARED_TABLES);
    if (lua_istable(thread, -1)) {
        lua_rawgeti(thread, -1, identity);
        if (!lua_istable(thread, -1)) {
            lua_pop(thread, 1);
            lua_newtable(thread);
            lua_pushvalue(thread, -1);
            lua_rawseti(thread, -3, identity);
        }
        lua_setfield(thread, LUA_GLOBALSINDEX, "shared");
    }
    lua_pop(thread, 1);
    if (DebugSettings::singleton()->getIoEnabled()) {
        lua_pushcfunction(thread, luaopen_io);
        lua_pushstring(thread, LUA_IOLIBNAME);
        lua_call(thread, 1, 0);
    }
    Lua::BaseLibrary::openSettings(thread);
}

int ScriptContext::getThreadIdentity(lua_State* thread) { return Lua::ThreadExtraSpace::identity(thread); }

// Execution.

void ScriptContext::execute(int identity, const std::string& source, const char* name) {
    run(identity, source, name, {}, nullptr);
}

std::vector<Value> ScriptContext::executeForResults(int identity, const std::string& source, const char* name,
                                                    const std::vector<Value>& arguments,
                                                    const Lua::ValueBounds* bounds) {
    return run(identity, source, name, arguments, bounds);
}

std::vector<Value> ScriptContext::run(int identity, const std::string& source, const char* name,
                                      const std::vector<Value>& arguments, const Lua::ValueBounds* bounds) {
    openState();
    MemoryLimitScope unlimited(*this, false);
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
    if (Lua::loadText(thread, source.data(), source.size(), chunkName.c_str()) != 0) {
        const std::string message = Lua::errorText(thread, -1);
        lua_pop(thread, 1);
        StandardOut::singleton()->print(MessageType::Error, "%s", message.c_str());
        throw std::runtime_error(message);
    }
    return call(thread, arguments, bounds);
}

std::vector<Value> ScriptContext::callFunction(const Lua::FunctionRef& function, const std::vector<Value>& arguments,
                                               const Lua::ValueBounds* bounds) {
    lua_State* thread = function.getState();
    if (!thread)
        throw std::runtime_error("Cannot call a nil function");
    MemoryLimitScope unlimited(*this, false);
    lua_Debug ar;
    if (lua_status(thread) == 0 && !lua_getstack(thread, 0, &ar)) {
        function.push(thread);
        return call(thread, arguments, bounds);
    }
    // The thread is suspended (a wait, a yield), running or dead: resuming
    // it would continue or fail its own code instead of calling the
    // function. The call gets a thread of its own with the same globals,
    // and so the same sandbox and identity.
    return callOnNewThread(thread, function, arguments, bounds, 0);
}

std::vector<Value> ScriptContext::callFunctionAs(int identity, const Lua::FunctionRef& function,
                                                 const std::vector<Value>& arguments, const Lua::ValueBounds* bounds) {
    lua_State* thread = function.getState();
    if (!thread)
        throw std::runtime_error("Cannot call a nil function");
    MemoryLimitScope unlimited(*this, false);
    // A new thread keeps the function's globals but takes the identity:
    // every resumption, and every thread it makes, runs at it.
    return callOnNewThread(thread, function, arguments, bounds, identity);
}

std::vector<Value> ScriptContext::callOnNewThread(lua_State* parent, const Lua::FunctionRef& function,
                                                  const std::vector<Value>& arguments, const Lua::ValueBounds* bounds,
                                                  int identity) {
    lua_State* own = Lua::ThreadExtraSpace::newThread(parent);
    if (!own)
        throw std::runtime_error("Unable to create a new thread");
    struct Drop {
        lua_State* parent;
        lua_State* thread;
        ~Drop() { dropThread(parent, thread); }
    } drop{parent, own};
    if (identity)
        Lua::ThreadExtraSpace::setIdentity(own, identity);
    function.push(own);
    return call(own, arguments, bounds);
}

std::vector<Value> ScriptContext::call(lua_State* thread, const std::vector<Value>& arguments,
                                       const Lua::ValueBounds* bounds) {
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
        results = bounds ? Lua::getValues(thread, count, *bounds) : Lua::getValues(thread, count);
    } catch (...) {
        lua_pop(thread, count);
        throw;
    }
    lua_pop(thread, count);
    return results;
}

int ScriptContext::resume(lua_State* thread, int n) {
    const int identity = getThreadIdentity(thread);
    // A thread of a script that has been stopped does not run again.
    const std::shared_ptr<void> owner = Lua::ThreadExtraSpace::owner(thread);
    if (owner && static_cast<Lua::ThreadRef::Node*>(owner.get())->isReleased()) {
        lua_settop(thread, 0);
        lua_pushliteral(thread, "The script has been stopped");
        return 2;
    }
    Lua::BaseLibrary::wrapCFunctionBody(thread, n);
    int status;
    bool refusedForTimeout = false;
    {
        Security::Impersonator impersonator(identity);
        if (timedOut && identity == 2)
            throw std::runtime_error("Game script timout");
        Lua::ThreadExtraSpace::setWaiting(thread, false);
        // The state outlives every resumption on its stack: a close asked
        // for meanwhile (a script that clears its data model) waits for
        // the next heartbeat.
        struct Running {
            int& depth;
            explicit Running(int& depth) : depth(depth) { ++depth; }
            ~Running() { --depth; }
        } running(runningDepth);
        MemoryLimitScope limited(*this, true);
        const bool outerRefused = allocCounters->refusedLarge;
        allocCounters->refusedLarge = false;
        status = lua_resume(thread, n);
        refusedForTimeout = status == LUA_ERRMEM && allocCounters->refusedLarge;
        allocCounters->refusedLarge = outerRefused;
        Lua::ThreadExtraSpace::setTimedOut(thread, false);
    }
    // A large block refused because the timeout struck (a concatenation the
    // hook had not reached yet) fails the script as the hook would have.
    if (refusedForTimeout) {
        lua_pop(thread, 1);
        lua_checkstack(thread, 2);
        luaL_where(thread, 0);
        lua_pushliteral(thread, "Game script timout");
        lua_concat(thread, 2);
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
    // What the failed script held is garbage now: collected at once, so
    // that the scripts after it have the memory back.
    if (status == LUA_ERRMEM)
        collect(LUA_GCCOLLECT);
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
        if (ar.currentline < 0 || std::strcmp(ar.source, Lua::BaseLibrary::BODY_WRAPPER_NAME) == 0)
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
    MemoryLimitScope unlimited(*this, false);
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
    if (Lua::loadText(thread, text.data(), text.size(), chunkName.c_str()) != 0) {
        StandardOut::singleton()->print(MessageType::Error, "%s", Lua::errorText(thread, -1).c_str());
        lua_pop(thread, 1);
        return;
    }
    resume(thread, 0);
}

}  // namespace VNT
