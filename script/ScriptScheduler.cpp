// The scheduling half of the script context: the work of every heartbeat
// (the pending scripts, the wait queue, a collection step) and the timeout
// of game scripts with its watchdog thread and instruction hook.
#include "script/ScriptContext.h"

#include "core/Security.h"
#include "core/StandardOut.h"
#include "core/worker_thread.h"
#include "script/LuaApi.h"
#include "script/ThreadExtraSpace.h"
#include "script/WaitingThreads.h"

#include "V3D/System.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace VNT {

namespace {

std::atomic<int> timedOutCount{0};

int currentIdentity() {
    Security::Context* context = Security::Context::current();
    return context ? context->getIdentity() : 0;
}

}  // namespace

void ScriptContext::startPendingScripts() {
    std::vector<std::shared_ptr<Instance>> pending;
    pending.swap(pendingScripts);
    for (const auto& script : pending)
        startScript(script);
}

// Heartbeat work.

void ScriptContext::onEvent(RunService*, const Heartbeat& event) { onHeartbeat(event); }

void ScriptContext::onHeartbeat(const Heartbeat& event) {
    if (closePending)
        closeState();
    const double seconds = timeout;
    if (seconds > 0)
        deadline = V3D::System::getTick() + seconds;
    if (timedOut.exchange(0) == 1)
        --timedOutCount;
    heldBackReported = false;
    const double now = std::floor(V3D::System::getLocalTime());
    if (now >= nextPendingPass) {
        runPendingScripts();
        nextPendingPass = now + 1.0;
    }
    if (waitQueue)
        waitQueue->step(event.gameTime, event.step);
    if (state)
        collect(LUA_GCSTEP);
}

void ScriptContext::runPendingScripts() {
    if (scriptsDisabled)
        return;
    startPendingScripts();
}

// The timeout.

int ScriptContext::timedOutContexts() { return timedOutCount; }

void ScriptContext::setTimeout(double seconds) {
    {
        std::lock_guard<std::mutex> lock(timeoutMutex);
        timeout = seconds;
        deadline = seconds == 0 ? 0.0 : V3D::System::getTick() + seconds;
        if (seconds == 0)
            return;
        if (watchdog)
            timeoutCondition.notify_all();
    }
    startWatchdog();
}

// A watchdog runs while the context has a parent and a timeout has been set
// since the last one ended.
void ScriptContext::startWatchdog() {
    {
        std::lock_guard<std::mutex> lock(timeoutMutex);
        if (watchdog || timeout == 0 || !parented)
            return;
        watchdog = true;
    }
    std::shared_ptr<ScriptContext> self = std::static_pointer_cast<ScriptContext>(shared_from(this));
    if (!self) {
        std::lock_guard<std::mutex> lock(timeoutMutex);
        watchdog = false;
        return;
    }
    std::thread(worker_thread::wrapThreadFunction([self] { watchdogThread(self); }, "ScriptContext Timeout", 0))
        .detach();
    if (state)
        installHook();
}

// Every test of the flags happens under the lock that their changes notify
// under, so that a change between a test and the wait cannot be missed:
// the context leaving its parent ends the thread even while no timeout is
// set and the wait has no deadline.
void ScriptContext::watchdogThread(std::shared_ptr<ScriptContext> context) {
    std::unique_lock<std::mutex> lock(context->timeoutMutex);
    double remaining = context->timeout;
    const auto stopped = [&context] { return !context->parented; };
    while (!stopped()) {
        if (remaining > 0) {
            const auto limit =
                std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(remaining * 1010)));
            context->timeoutCondition.wait_for(lock, limit);
        } else {
            context->timeoutCondition.wait(lock, [&] { return stopped() || context->timeout != 0; });
        }
        if (stopped())
            break;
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
    // A context put in a data model again gets a new watchdog from its next
    // timeout.
    context->watchdog = false;
}

// A timeout that struck before the command (a deadline no heartbeat has
// re-armed since) does not fail it at once: the command starts with the
// flag clear and its end puts back the flag it found, so game scripts held
// back are held back still.
ScriptContext::TimedCommand::TimedCommand(ScriptContext& context) : context(context) {
    {
        std::lock_guard<std::mutex> lock(context.timeoutMutex);
        const double seconds = context.timeout;
        if (seconds > 0) {
            context.deadline = V3D::System::getTick() + seconds;
            // The watchdog waits for the new deadline.
            context.timeoutCondition.notify_all();
        }
        wasTimedOut = context.timedOut.exchange(0) == 1;
        if (wasTimedOut)
            --timedOutCount;
    }
    ++context.timedCommands;
    if (context.state)
        context.installHook();
}

ScriptContext::TimedCommand::~TimedCommand() {
    --context.timedCommands;
    const bool struck = context.timedOut.exchange(wasTimedOut ? 1 : 0) == 1;
    if (struck && !wasTimedOut)
        --timedOutCount;
    else if (!struck && wasTimedOut)
        ++timedOutCount;
}

void ScriptContext::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    const bool now = getParent() != nullptr;
    const bool was = parented.exchange(now);
    if (was && !now) {
        std::lock_guard<std::mutex> lock(timeoutMutex);
        timeoutCondition.notify_all();
    } else if (!was && now) {
        startWatchdog();
    }
}

void ScriptContext::installHook() { lua_sethook(state, instructionHook, LUA_MASKCOUNT, 1000); }

// A thread the timeout has struck fails again at every hook call until it
// ends or yields, so that a pcall around the loop cannot swallow the error.
void ScriptContext::instructionHook(lua_State* L, lua_Debug*) { checkTimeout(L); }

bool ScriptContext::refusesLargeBlocks(void* context) {
    return timedOutCount > 0 && static_cast<ScriptContext*>(context)->timedOut && currentIdentity() == 2;
}

bool ScriptContext::holdsBack(lua_State* thread) {
    if (!timedOut || getThreadIdentity(thread) != 2)
        return false;
    if (!heldBackReported) {
        heldBackReported = true;
        StandardOut::singleton()->print(MessageType::Error,
                                        "Game script timout: game script handlers skipped until the next step");
    }
    return true;
}

void ScriptContext::checkTimeout(lua_State* L) {
    if (timedOutCount <= 0)
        return;
    ScriptContext* context = getContext(L);
    if (!context || !context->timedOut || (currentIdentity() != 2 && context->timedCommands == 0))
        return;
    Lua::ThreadExtraSpace::setTimedOut(L, true);
    Lua::raiseText(L, "Game script timout");
}

}  // namespace VNT
