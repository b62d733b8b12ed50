/*
 * Keeps one record per Lua thread in a process-wide table under a mutex, and ties each record's
 * life to the collector. stateOpened must come first for a state, since newThread relies on the
 * weak table and the sentinel metatable it sets up. From then on a coroutine's record is entered
 * by newThread and erased by its sentinel's finaliser, while stateClosing erases the main
 * thread's. The coroutine functions build on this: they clear the waiting flag, run the coroutine
 * under its own identity and carry a timeout back to the resumer.
 */
#include "script/ThreadExtraSpace.h"

#include "core/Security.h"
#include "script/LuaApi.h"
#include "script/ScriptContext.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace VNT {
namespace Lua {

namespace {

struct Entry {
    // A plain int, so it is read and changed only under tableMutex.
    std::shared_ptr<int> liveThreads;  // shared by all threads of a state
    std::uint32_t word = 0;            // low byte: the waiting flag; the rest: the ticket of the last wait
    std::uint64_t serial = 0;          // tells a thread from a later one at the same address
    int identity = 0;
    bool timedOut = false;
    std::weak_ptr<void> owner;
};

// Several data models may run their states on their own run threads.
std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

// The mutex must be held for as long as an iterator or reference into the table is in use.
std::unordered_map<lua_State*, Entry>& table() {
    static std::unordered_map<lua_State*, Entry> t;
    return t;
}

// Atomic because newThread draws its serial before it takes the mutex.
std::atomic<std::uint64_t> lastSerial{0};

// Registry key of the weak-keyed table: thread to its sentinel.
char anchorsKey;
const char* const SENTINEL_META = "ThreadSentinel";

// Lives in raw userdata memory, so it holds plain values only. The thread pointer serves as a
// lookup key and is not dereferenced, as the thread may be gone by then.
struct Sentinel {
    lua_State* thread;
    std::uint64_t serial;
};

// The sentinel outlives its thread by one collection at most; it forgets
// the thread only when no later thread has taken its address.
int sentinelGc(lua_State* L) {
    Sentinel* s = static_cast<Sentinel*>(luaL_checkudata(L, 1, SENTINEL_META));
    if (!s->thread)
        return 0;
    const lua_State* thread = s->thread;
    // A second run of the finaliser finds null and does nothing.
    s->thread = nullptr;
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(const_cast<lua_State*>(thread));
    // With serial 5 in the sentinel and 9 in the entry, the address belongs to a newer thread and
    // its entry stays.
    if (it != table().end() && it->second.serial == s->serial) {
        --*it->second.liveThreads;
        table().erase(it);
    }
    return 0;
}

// A coroutine the timeout has struck ended with the timeout's error; the
// thread that resumed it is struck too, so that catching the error there
// does not let the script go on; any other failure once the timeout has
// struck strikes it too. The results of the resumption are on the stack
// from index 1.
void passOnTimeout(lua_State* L, lua_State* resumed) {
    if (lua_toboolean(L, 1) || !resumed)
        return;
    if (!ThreadExtraSpace::isTimedOut(resumed)) {
        ScriptContext::checkTimeout(L);
        return;
    }
    ThreadExtraSpace::setTimedOut(L, true);
    // Leaves false at 1 and the coroutine's error at 2, on top, where lua_error takes it.
    lua_settop(L, 2);
    lua_error(L);
}

int coCreate(lua_State* L) {
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_State* thread = ThreadExtraSpace::newThread(L);
    if (!thread)
        throw std::runtime_error("Unable to create a new thread");
    // The function goes onto the new thread's stack, where the first resume looks for it; the
    // thread itself stays on top of L as the result, which coWrap relies on.
    lua_pushvalue(L, 1);
    lua_xmove(L, thread, 1);
    return 1;
}

// Upvalue 1: the base library's coroutine.resume.
int coResume(lua_State* L) {
    lua_State* thread = lua_tothread(L, 1);
    luaL_argcheck(L, thread, 1, "coroutine expected");
    // Cleared before the call, not after, so that a wait the coroutine starts during this run
    // keeps its flag.
    ThreadExtraSpace::setWaiting(thread, false);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    {
        // The block limits the coroutine's identity to the resumed run; the timeout check comes
        // after it.
        Security::Impersonator as(ThreadExtraSpace::identity(thread));
        // All above the function is an argument: a coroutine and two values make a top of 4 and 3
        // arguments.
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    }
    passOnTimeout(L, thread);
    return lua_gettop(L);
}

// Upvalue 1: the coroutine; upvalue 2: the base library's coroutine.resume.
int coWrapped(lua_State* L) {
    ThreadExtraSpace::setWaiting(lua_tothread(L, lua_upvalueindex(1)), false);
    // Counts the caller's arguments alone. For two of them the stack becomes resume, coroutine, a,
    // b, and the call passes 3.
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 2);
    {
        Security::Impersonator as(ThreadExtraSpace::identity(lua_tothread(L, lua_upvalueindex(1))));
        lua_call(L, n + 1, LUA_MULTRET);
    }
    // Must precede the unpacking below, since it reads the success flag at index 1.
    passOnTimeout(L, lua_tothread(L, lua_upvalueindex(1)));
    if (!lua_toboolean(L, 1)) {
        lua_settop(L, 2);
        // Text errors gain the position of the wrapped function's caller; other error values pass
        // through unchanged.
        if (lua_isstring(L, -1)) {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        return lua_error(L);
    }
    lua_remove(L, 1);
    return lua_gettop(L);
}

// Upvalue 1: the base library's coroutine.resume.
int coWrap(lua_State* L) {
    coCreate(L);
    // The thread left by coCreate and this function become upvalues 1 and 2, the order coWrapped
    // expects.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, guarded<coWrapped>, 2);
    return 1;
}

}  // namespace

void ThreadExtraSpace::stateOpened(lua_State* mainThread) {
    {
        // Released before the Lua calls below: they can allocate and so run the collector, and
        // sentinelGc takes this same non-recursive mutex.
        std::lock_guard<std::mutex> lock(tableMutex());
        Entry& entry = table()[mainThread];
        entry.liveThreads = std::make_shared<int>(1);
        entry.word = 0;
        entry.serial = ++lastSerial;
    }
    lua_pushlightuserdata(mainThread, &anchorsKey);
    lua_newtable(mainThread);
    lua_newtable(mainThread);
    // Weak keys let the thread be collected, while its sentinel is held until then.
    lua_pushliteral(mainThread, "k");
    lua_setfield(mainThread, -2, "__mode");
    lua_setmetatable(mainThread, -2);
    lua_rawset(mainThread, LUA_REGISTRYINDEX);
    static const luaL_Reg methods[] = {{"__gc", sentinelGc}, {nullptr, nullptr}};
    registerMetatable(mainThread, SENTINEL_META, methods);
}

void ThreadExtraSpace::stateClosing(lua_State* mainThread) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(mainThread);
    if (it == table().end())
        return;
    // Other entries share ownership of the counter, so sentinels finalised later can still count
    // down.
    --*it->second.liveThreads;
    table().erase(it);
}

lua_State* ThreadExtraSpace::newThread(lua_State* parent) {
    // Checked before anything is pushed, so a null return leaves the parent's stack as it was.
    if (!lua_checkstack(parent, 8))
        return nullptr;
    lua_State* thread = lua_newthread(parent);
    // The sandbox the parent was made for is the new thread's too.
    pushPrivate(parent, HOME_TABLE);
    lua_pushthread(parent);
    lua_rawget(parent, -2);
    // A parent without a home entry passes none on.
    if (!lua_isnil(parent, -1)) {
        lua_pushvalue(parent, -3);
        lua_pushvalue(parent, -2);
        lua_rawset(parent, -4);
    }
    lua_pop(parent, 2);
    const std::uint64_t serial = ++lastSerial;
    lua_pushlightuserdata(parent, &anchorsKey);
    lua_rawget(parent, LUA_REGISTRYINDEX);
    lua_pushvalue(parent, -2);
    Sentinel* sentinel = static_cast<Sentinel*>(lua_newuserdata(parent, sizeof(Sentinel)));
    // Filled in before the metatable is attached, so the finaliser cannot meet unset fields.
    sentinel->thread = thread;
    sentinel->serial = serial;
    luaL_getmetatable(parent, SENTINEL_META);
    lua_setmetatable(parent, -2);
    lua_rawset(parent, -3);
    lua_pop(parent, 1);
    // Entered last, once nothing of Lua's can fail any more.
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(parent);
    // A parent that is not in the table gives the new thread a counter of its own, which starts at
    // 1.
    std::shared_ptr<int> count = it != table().end() ? it->second.liveThreads : std::make_shared<int>(0);
    ++*count;
    int identity = 0;
    std::weak_ptr<void> owner;
    if (it != table().end()) {
        identity = it->second.identity;
        owner = it->second.owner;
    }
    // Inserting may rehash and invalidate the iterator, hence the copies taken above. Every field
    // is then assigned, as an entry from an earlier thread at this address may still be here.
    Entry& entry = table()[thread];
    entry.liveThreads = count;
    entry.word = 0;
    entry.serial = serial;
    entry.identity = identity;
    entry.timedOut = false;
    entry.owner = owner;
    return thread;
}

int ThreadExtraSpace::liveThreads(lua_State* thread) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    return it == table().end() ? 0 : *it->second.liveThreads;
}

bool ThreadExtraSpace::isWaiting(lua_State* thread) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    return it != table().end() && (it->second.word & 0xFFu) != 0;
}

void ThreadExtraSpace::setWaiting(lua_State* thread, bool waiting) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    // Only the low byte changes: 0x301 becomes 0x300, so the next park still counts on from ticket
    // 3.
    if (it != table().end())
        it->second.word = (it->second.word & ~0xFFu) | (waiting ? 1u : 0u);
}

std::uint32_t ThreadExtraSpace::park(lua_State* thread) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    if (it == table().end())
        return 0;
    // From word 0x300 the ticket is 4 and the word becomes 0x401. After 0xFFFFFF the ticket wraps
    // to 0.
    const std::uint32_t ticket = ((it->second.word >> 8) + 1) & 0xFFFFFFu;
    it->second.word = (ticket << 8) | 1u;
    return ticket;
}

bool ThreadExtraSpace::parkedWith(lua_State* thread, std::uint32_t ticket) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    // The ticket outlives its wait, so 0x400 still matches 4; the flag is what shows that the wait
    // is over.
    return it != table().end() && (it->second.word & 0xFFu) != 0 && (it->second.word >> 8) == ticket;
}

int ThreadExtraSpace::identity(lua_State* thread) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    return it == table().end() ? 0 : it->second.identity;
}

void ThreadExtraSpace::setIdentity(lua_State* thread, int identity) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    // An unknown thread is ignored rather than entered, since no sentinel would ever remove it.
    if (it != table().end())
        it->second.identity = identity;
}

std::shared_ptr<void> ThreadExtraSpace::owner(lua_State* thread) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    // The strong pointer keeps the owner alive while the caller uses it; null once the owner has
    // gone.
    return it == table().end() ? nullptr : it->second.owner.lock();
}

// ThreadRef::ownerNode casts the pointer back to a Node, so nothing else may be set here.
void ThreadExtraSpace::setOwner(lua_State* thread, const std::shared_ptr<void>& owner) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    if (it != table().end())
        it->second.owner = owner;
}

bool ThreadExtraSpace::isTimedOut(lua_State* thread) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    return it != table().end() && it->second.timedOut;
}

void ThreadExtraSpace::setTimedOut(lua_State* thread, bool timedOut) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(thread);
    if (it != table().end())
        it->second.timedOut = timedOut;
}

void ThreadExtraSpace::installCoroutineFunctions(lua_State* L) {
    lua_getglobal(L, "coroutine");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // Fetched before the field is overwritten, because both wrappers call the library's own
    // function. Its absolute index stays valid as the stack grows.
    lua_getfield(L, -1, "resume");
    const int resume = lua_gettop(L);
    lua_pushcfunction(L, guarded<coCreate>);
    lua_setfield(L, -3, "create");
    lua_pushvalue(L, resume);
    lua_pushcclosure(L, guarded<coResume>, 1);
    lua_setfield(L, -3, "resume");
    lua_pushvalue(L, resume);
    lua_pushcclosure(L, guarded<coWrap>, 1);
    lua_setfield(L, -3, "wrap");
    lua_pop(L, 2);
}

}  // namespace Lua
}  // namespace VNT
