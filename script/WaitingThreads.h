// The wait queue of a script context: threads parked by wait() and delay(),
// each with the time it wants to wait and the step time accumulated since
// it was queued. Each heartbeat steps the queue once; a thread is resumed
// on the first step at which its accumulated time reaches its wait time.
#pragma once

#include "script/ThreadRef.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct lua_State;

namespace VNT {

class ScriptContext;

namespace Lua {

class WaitingThreads {
public:
    explicit WaitingThreads(ScriptContext* context) : context(context) {}

    // Sets the thread's waiting flag and appends an entry.
    void queue(lua_State* thread, double waitTime);
    // Resumes the thread on the next step.
    void queueNext(lua_State* thread) { queue(thread, 0.0); }

    // Resumes, in queueing order, every thread whose time has come and that
    // is still parked in the wait it was queued for, with
    // the accumulated time and the game time as its two values; threads
    // queued during the step wait for the next one. Each entry is handled
    // on its own: a resumption that throws is printed and the others of the
    // step still run. Threads whose script has stopped are dropped.
    void step(double gameTime, double stepTime);

    std::size_t size() const { return entries.size(); }

private:
    struct Entry {
        std::shared_ptr<ThreadRef> thread;
        double waitTime;
        double elapsed;
        std::uint32_t ticket;  // of the wait the entry is for
    };

    ScriptContext* context;
    std::vector<Entry> entries;
};

}  // namespace Lua
}  // namespace VNT
