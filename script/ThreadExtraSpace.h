// What the program keeps beside every Lua thread of a script context: the
// count of live threads of the state, shared by all its threads (the
// "threads" statistic), the waiting flag of the scheduler, set while a
// thread has parked itself and cleared whenever it is resumed, and what
// belongs to the thread itself rather than to any table a script can reach:
// its security identity, the script that owns it and whether the timeout
// has struck it. A new thread takes its identity, owner and sandbox from
// the thread it is made from.
//
// The packaged Lua core reserves no extra space in front of its threads and
// calls no per-thread hooks, so the data lives in a table of our own keyed
// by the thread. Every thread of a state is made through newThread (the
// context's threads and the scripts' own coroutines alike); a sentinel
// anchored to the thread in a weak-keyed table tells when the collector has
// freed it.
#pragma once

#include <cstdint>
#include <memory>

struct lua_State;

namespace VNT {
namespace Lua {

class ThreadExtraSpace {
public:
    // A new state: its main thread, with a fresh live-thread count of 1.
    static void stateOpened(lua_State* mainThread);
    // Before lua_close: forgets the main thread; the other threads leave
    // as the close finalises their sentinels.
    static void stateClosing(lua_State* mainThread);

    // lua_newthread on parent, counted as one more live thread of the
    // state; leaves the new thread on parent's stack, as lua_newthread.
    // Null when parent's stack has no room left.
    static lua_State* newThread(lua_State* parent);

    // Live threads of the state of a thread (the main one included); 0 for
    // a thread that is not known.
    static int liveThreads(lua_State* thread);

    static bool isWaiting(lua_State* thread);
    static void setWaiting(lua_State* thread, bool waiting);
    // Sets the waiting flag for a new wait and answers its ticket. A thread
    // resumed by other means (a coroutine's resume) may wait again before
    // the first wait's time or event comes: only the registration holding
    // the current ticket may resume it.
    static std::uint32_t park(lua_State* thread);
    // Whether the thread is still parked in the wait of the ticket.
    static bool parkedWith(lua_State* thread, std::uint32_t ticket);

    // The security identity the thread runs under; 0 for a thread that
    // was never given one.
    static int identity(lua_State* thread);
    static void setIdentity(lua_State* thread, int identity);

    // The script's stop token (its thread-reference node), held weakly;
    // empty for threads of no script.
    static std::shared_ptr<void> owner(lua_State* thread);
    static void setOwner(lua_State* thread, const std::shared_ptr<void>& owner);

    // Set on the thread the timeout has struck, until it ends or yields.
    static bool isTimedOut(lua_State* thread);
    static void setTimedOut(lua_State* thread, bool timedOut);

    // Replaces coroutine.create, coroutine.wrap and coroutine.resume of the
    // state's globals, so that scripts' own coroutines are counted and their
    // waiting flags are cleared on resumption.
    static void installCoroutineFunctions(lua_State* mainThread);
};

}  // namespace Lua
}  // namespace VNT
