// The service of a data model that hosts Lua 5.1 for it ("ScriptContext",
// named "Script Context"). It owns one main Lua state, opened the first
// time something has to run and closed (with a report of leaked script
// memory) when the data model is cleared or the context leaves it. Each
// chunk, script and call runs in a thread of its own whose globals are a
// sandbox falling back to the shared globals, under the security identity
// entered for the sandbox; every start and resumption goes through resume,
// which installs that identity and reports errors with a stack listing.
//
// All of it runs on the thread that holds the data-model lock.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/Value.h"
#include "core/Service.h"
#include "script/ScriptAllocator.h"
#include "script/ThreadRef.h"
#include "world/interfaces/IScriptContext.h"
#include "world/model/RunService.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace VNT {

namespace Lua {
class FunctionRef;
class WaitingThreads;
struct ValueBounds;
}  // namespace Lua
namespace Reflection {
class DescribedBase;
class PropertyDescriptor;
}  // namespace Reflection

namespace Stats {
class Item;
}

extern const char sScriptContext[];

class ScriptContext : public DescribedCreatable<ScriptContext, Instance, sScriptContext>,
                      public Service,
                      public IScriptContext,
                      public Listener<RunService, RunTransition>,
                      public Listener<RunService, Heartbeat> {
public:
    ScriptContext();
    ~ScriptContext() override;

    // The creator and reflected members of the class; called by
    // registerScript.
    static void registerClass();

    // The engine's version string, which scripts read with version(); the
    // application sets it at start-up.
    static void setVersion(const std::string& text);
    static std::string getVersion();

    // Lua states open in the process.
    static int openStates();

    // The state.

    // Opens the main state when it is closed. Throws std::runtime_error
    // "Failed to create Lua state" when Lua cannot make one.
    void openState();
    // Closes the state when it is open; reports leaked script memory when no
    // other state of the process is open.
    void closeState();
    bool isOpen() const { return state != nullptr; }
    lua_State* getState() const { return state; }
    // A full collection, when the state is open.
    void collectGarbage();
    // The memory counters of the current (or last) state; null before the
    // first opening.
    const ScriptAllocator::Counters* getAllocCounters() const { return allocCounters.get(); }
    ScriptAllocator::Counters* getAllocCounters() { return allocCounters.get(); }
    // Live Lua threads of the state (the main one included); 0 while closed.
    unsigned liveThreads() const;

    // The context of any thread of a state.
    static ScriptContext* getContext(lua_State* L);

    // Pushes the one "Object" userdata of an instance (or of another
    // described object), made on first push and cached weakly; nil for an
    // empty pointer.
    static void pushInstance(lua_State* L, const std::shared_ptr<Instance>& instance);
    static void pushObject(lua_State* L, const std::shared_ptr<Reflection::DescribedBase>& object);
    // The one "Enums", "Enum" or "EnumItem" userdata of the global enum
    // collection, of an enum and of an enum item, kept for the life of the
    // state (enum descriptors are permanent).
    static void pushEnums(lua_State* L);
    static void pushEnum(lua_State* L, const Reflection::EnumDescriptor* descriptor);
    static void pushEnumItem(lua_State* L, const Reflection::EnumDescriptor::Item* item);

    // Execution.

    // Runs the text in a new thread under the identity; identity 3 runs in
    // the one trusted sandbox whose globals persist between executions. The
    // chunk is named "=" followed by name, or "=Script" without one. Throws
    // std::runtime_error with the Lua error text when the text fails to
    // compile or to run (the error has been printed then).
    void execute(int identity, const std::string& source, const char* name);
    // The same with arguments; answers the chunk's results (none when it
    // yielded), read within the bounds when given (results that pass them
    // throw std::runtime_error).
    std::vector<Reflection::Value> executeForResults(int identity, const std::string& source, const char* name,
                                                     const std::vector<Reflection::Value>& arguments,
                                                     const Lua::ValueBounds* bounds = nullptr);
    // Calls the referenced function on the thread it was taken from, or,
    // when that thread is suspended, running or dead, on a new thread made
    // from it (same sandbox and identity). Throws std::runtime_error
    // "Cannot call a nil function" for an empty handle. Results are read
    // within the bounds when given.
    std::vector<Reflection::Value> callFunction(const Lua::FunctionRef& function,
                                                const std::vector<Reflection::Value>& arguments,
                                                const Lua::ValueBounds* bounds = nullptr);
    // The same on a thread of its own that runs at the identity, whatever
    // the identity of the code that made the function: for callers that
    // the function's maker trusts less than itself (a page).
    std::vector<Reflection::Value> callFunctionAs(int identity, const Lua::FunctionRef& function,
                                                  const std::vector<Reflection::Value>& arguments,
                                                  const Lua::ValueBounds* bounds = nullptr);

    // Resumes a thread under its identity with n arguments on its stack:
    // 0 finished, 1 yielded, 2 failed (the error has been reported).
    int resume(lua_State* thread, int n);
    // Prints the error on top of the thread's stack and, when stack tracing
    // is on, a listing of the thread's stack.
    void reportError(lua_State* thread);

    // Gives a new thread a sandbox of its own over its current globals.
    static void makeSandbox(lua_State* thread);
    // Enters the identity for the thread's sandbox and defines settings()
    // and "shared", the table of the scripts of that identity.
    static void setThreadIdentity(lua_State* thread, int identity);
    // The identity of a thread; 0 when its sandbox holds none.
    static int getThreadIdentity(lua_State* thread);

    // Scripts of the world.

    // Remembers the script and starts it unless its "Disabled" is true; a
    // known script is not started again.
    void addScript(Instance* script);
    // Forgets the script, ends its threads and takes it off the pending list.
    void removeScript(Instance* script);
    // Runs the script's "Source" in a new sandboxed thread with identity 2,
    // or keeps it pending while scripts are disabled or it has no source.
    void startScript(const std::shared_ptr<Instance>& script);
    const std::vector<std::shared_ptr<Instance>>& getPendingScripts() const { return pendingScripts; }

    bool getScriptsDisabled() const { return scriptsDisabled; }
    void setScriptsDisabled(bool value);

    // IScriptContext.
    void reset() override { closeState(); }
    void startScript(Instance* script) override;

    // Instance hooks.
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    // Keeps the watchdog's view of whether the context has a parent.
    void onAncestorChanged(const AncestorChanged& event) override;

    // A full collection on every run-state transition.
    void onEvent(RunService* source, const RunTransition& event) override;
    // The script work of every heartbeat: re-arms the timeout, clears the
    // timed-out flag, starts pending scripts once a second, steps the wait
    // queue and runs one incremental collection step.
    void onEvent(RunService* source, const Heartbeat& event) override;
    void onHeartbeat(const Heartbeat& event);
    void runPendingScripts();

    // The memory the state may hold while script code runs, in bytes (0:
    // no limit); unless set, the settings' scriptMemoryLimit when the state
    // opens.
    void setMemoryLimit(std::int64_t bytes);
    std::int64_t getMemoryLimit() const;

    // While one lives, the memory limit applies to the state's allocations
    // (or, disarmed, does not: for the engine's own calls on threads that
    // are not running, where a memory error could not be caught).
    class MemoryLimitScope {
    public:
        MemoryLimitScope(ScriptContext& context, bool armed);
        ~MemoryLimitScope();
        MemoryLimitScope(const MemoryLimitScope&) = delete;
        MemoryLimitScope& operator=(const MemoryLimitScope&) = delete;

    private:
        ScriptAllocator::Counters* counters;
        bool previous;
    };

    // Event firings of the context's handlers now nested on the stack.
    int& eventFiringDepth() { return firingDepth; }

    // The wait queue of the open state (null while closed).
    Lua::WaitingThreads* getWaitQueue() const { return waitQueue.get(); }

    // The timeout of game scripts ("SetTimeout", seconds; 0 for none). A
    // game script that runs past the deadline, which every heartbeat
    // re-arms, fails with "Game script timout" until the next heartbeat.
    void setTimeout(double seconds);
    double getTimeout() const { return timeout; }
    bool isTimedOut() const { return timedOut != 0; }
    // Contexts of the process that are timed out now.
    static int timedOutContexts();
    // While one lives, code run in the context at any identity (a command
    // line script, a command typed in) is under the timeout as game scripts
    // are: the deadline starts again at its making, and code still running
    // past it fails with "Game script timout". A timeout that struck before
    // it is set aside while it lives; its end puts back the flag it found,
    // so game scripts are neither held back for it nor let go by it.
    class TimedCommand {
    public:
        explicit TimedCommand(ScriptContext& context);
        ~TimedCommand();
        TimedCommand(const TimedCommand&) = delete;
        TimedCommand& operator=(const TimedCommand&) = delete;

    private:
        ScriptContext& context;
        bool wasTimedOut;
    };
    // Whether the state of the thread may take the bytes more while script
    // code runs, by its memory limit.
    static bool hasRoomFor(lua_State* L, std::size_t bytes);
    // The same for the counters of a state (null: no limit).
    static bool hasRoomFor(const ScriptAllocator::Counters* counters, std::size_t bytes);
    // Whether the thread is a game script's while the context is timed out:
    // its handlers and waiting threads are then held back until the next
    // heartbeat, and the first one held back prints one line for all.
    bool holdsBack(lua_State* thread);
    // Raises "Game script timout" in a game script's thread once its
    // context has timed out, and marks the thread so that the error cannot
    // be caught; the instruction hook and long-running C functions call it.
    static void checkTimeout(lua_State* L);

private:
    void onScriptsDisabledChanged(const Reflection::PropertyDescriptor& descriptor);
    void startPendingScripts();
    void stopScript(Instance* script);
    void setGlobals();
    // Runs the function on top of the thread's stack with the arguments.
    std::vector<Reflection::Value> call(lua_State* thread, const std::vector<Reflection::Value>& arguments,
                                        const Lua::ValueBounds* bounds);
    // Calls the function on a new thread made from the parent, at the
    // identity (0: the parent's).
    std::vector<Reflection::Value> callOnNewThread(lua_State* parent, const Lua::FunctionRef& function,
                                                   const std::vector<Reflection::Value>& arguments,
                                                   const Lua::ValueBounds* bounds, int identity);
    std::vector<Reflection::Value> run(int identity, const std::string& source, const char* name,
                                       const std::vector<Reflection::Value>& arguments, const Lua::ValueBounds* bounds);

    lua_State* state = nullptr;
    Lua::ThreadRef trustedSandbox;
    // Known scripts; a script destroyed without being removed is skipped.
    std::map<Instance*, std::weak_ptr<Instance>> scripts;
    std::vector<std::shared_ptr<Instance>> pendingScripts;
    std::shared_ptr<RunService> runService;
    bool scriptsDisabled = false;
    std::shared_ptr<Stats::Item> statsItem;
    std::atomic<std::int32_t> timedOut{0};
    // Commands under the timeout running now (TimedCommand).
    std::atomic<int> timedCommands{0};
    bool heldBackReported = false;
    std::unique_ptr<Lua::WaitingThreads> waitQueue;
    double nextPendingPass = 0.0;
    std::atomic<double> timeout{0.0};
    std::atomic<double> deadline{0.0};
    std::mutex timeoutMutex;
    std::condition_variable timeoutCondition;
    bool watchdog = false;
    // Whether the context has a parent (is in a data model), for the
    // watchdog thread, which must not read the tree: the run thread changes
    // it under the data-model lock.
    std::atomic<bool> parented{false};
    void startWatchdog();
    static void watchdogThread(std::shared_ptr<ScriptContext> context);
    static void instructionHook(lua_State* L, lua_Debug* ar);
    // The allocator's question before a large block: whether the running
    // thread is a game script's in a timed-out context.
    static bool refusesLargeBlocks(void* context);
    void installHook();
    void collect(int what);
    std::unique_ptr<ScriptAllocator::Counters> allocCounters;
    // Resumptions on the stack; a close asked for while one runs is done at
    // the next heartbeat.
    int runningDepth = 0;
    bool closePending = false;
    int firingDepth = 0;
    std::int64_t memoryLimit = -1;
    std::shared_ptr<Lua::ThreadRef::Node> mainNode;
    // The node of every script started in the current state, also of those
    // started directly by their owner, so that closing releases their
    // handles before the state goes.
    std::vector<std::weak_ptr<Lua::ThreadRef::Node>> scriptNodes;
};

}  // namespace VNT
