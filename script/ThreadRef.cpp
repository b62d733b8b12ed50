#include "script/ThreadRef.h"

#include "script/LuaApi.h"
#include "script/ThreadExtraSpace.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {
namespace Lua {

namespace {

// One lock for every node list and registry reference of the process. It is
// never destroyed, so that it outlives every handle and node through static
// destruction (handles point to it without counting).
std::mutex* referenceLock() {
    static std::mutex* const lock = new std::mutex;
    return lock;
}

typedef std::shared_ptr<ThreadRef::Node> NodePointer;

std::string keyText(lua_State* L, int index) {
    return lua_isstring(L, index) ? std::string(lua_tostring(L, index)) : std::string(luaL_typename(L, index));
}

int nodeIndex(lua_State* L) { throw std::runtime_error(keyText(L, 2) + " is not a valid member"); }

int nodeNewIndex(lua_State* L) { throw std::runtime_error(keyText(L, 2) + " cannot be assigned to"); }

int nodeGc(lua_State* L) {
    static_cast<NodePointer*>(luaL_checkudata(L, 1, NODE_META))->reset();
    return 0;
}

int nodeEq(lua_State* L) {
    auto* a = static_cast<NodePointer*>(testUdata(L, 1, NODE_META));
    auto* b = static_cast<NodePointer*>(testUdata(L, 2, NODE_META));
    lua_pushboolean(L, a && b && a->get() == b->get());
    return 1;
}

int nodeToString(lua_State* L) {
    lua_pushliteral(L, "ThreadRef");
    return 1;
}

}  // namespace

// What the handles of a state keep from being collected: the places of a
// table of the state's own, handed out and taken back through a list of
// free places kept here. A place is one array access of the table, where a
// registry reference costs hashed lookups of the registry's list of free
// references and of the reference itself, for every take and give back.
// The table lies at the bottom of the stack of a thread that never runs
// (made for it and anchored in the registry), where reaching it takes no
// lookup at all. Used under the reference lock.
class ThreadRef::References {
public:
    explicit References(lua_State* L) {
        holder = lua_newthread(L);
        lua_createtable(L, INITIAL_PLACES, 0);
        lua_xmove(L, holder, 1);
        // The holder stays for the state's life.
        luaL_ref(L, LUA_REGISTRYINDEX);
    }
    References(const References&) = delete;
    References& operator=(const References&) = delete;

    // Pops the value on top of the thread's stack into a free place and
    // answers the place (from 1), or 0 for nil, which needs no place. The
    // table may grow: that happens on the thread, so that a memory error
    // is Lua's error there (nothing is taken then).
    int take(lua_State* thread) {
        if (lua_isnil(thread, -1)) {
            lua_pop(thread, 1);
            return 0;
        }
        const int place = freePlaces.empty() ? used + 1 : freePlaces.back();
        lua_pushvalue(holder, TABLE);
        lua_xmove(holder, thread, 1);
        lua_insert(thread, -2);
        lua_rawseti(thread, -2, place);
        lua_pop(thread, 1);
        if (!freePlaces.empty()) {
            freePlaces.pop_back();
            return place;
        }
        // Room for every place on the free list, so that giving one back
        // never allocates.
        if (freePlaces.capacity() < static_cast<std::size_t>(place))
            freePlaces.reserve(2 * static_cast<std::size_t>(place));
        used = place;
        return place;
    }

    // A taken place holds a value that is not nil, so its key is in the
    // table and emptying it allocates nothing.
    void giveBack(int place) {
        if (!place)
            return;
        lua_pushnil(holder);
        lua_rawseti(holder, TABLE, place);
        freePlaces.push_back(place);
    }

    void push(lua_State* thread, int place) const {
        if (!place) {
            lua_pushnil(thread);
            return;
        }
        lua_rawgeti(holder, TABLE, place);
        lua_xmove(holder, thread, 1);
    }

    int held() const { return used - static_cast<int>(freePlaces.size()); }

private:
    // The table's array part at first: a script's usual handles.
    static constexpr int INITIAL_PLACES = 64;
    // Where the table lies on the holder's stack.
    static constexpr int TABLE = 1;
    lua_State* holder = nullptr;
    int used = 0;
    std::vector<int> freePlaces;
};

ThreadRef::Node::Node() : lock(referenceLock()) {}

ThreadRef::Node::~Node() { releaseAll(); }

void ThreadRef::Node::releaseAll() {
    std::lock_guard<std::mutex> guard(*lock);
    released = true;
    ThreadRef* handle = head;
    head = nullptr;
    while (handle) {
        ThreadRef* following = handle->next;
        handle->release();
        handle->node = nullptr;
        handle->previous = handle->next = nullptr;
        handle = following;
    }
}

std::shared_ptr<ThreadRef::Node> ThreadRef::Node::create(lua_State* thread) {
    NodePointer node = std::make_shared<Node>();
    // The main thread's node makes the state's reference table; the others
    // share it (or make their own, on a state without a main node).
    const bool main = lua_pushthread(thread);
    lua_pop(thread, 1);
    if (!main) {
        pushPrivate(thread, MAIN_NODE_SLOT);
        auto* mainNode = static_cast<NodePointer*>(testUdata(thread, -1, NODE_META));
        lua_pop(thread, 1);
        if (mainNode && *mainNode)
            node->references = (*mainNode)->references;
    }
    if (!node->references)
        node->references = std::make_shared<References>(thread);
    pushPrivate(thread, NODE_TABLE);
    lua_pushvalue(thread, LUA_GLOBALSINDEX);
    void* block = lua_newuserdata(thread, sizeof(NodePointer));
    new (block) NodePointer(node);
    luaL_getmetatable(thread, NODE_META);
    lua_setmetatable(thread, -2);
    if (lua_pushthread(thread)) {
        // The main thread: its node stands for every thread whose globals
        // have none of their own.
        lua_pop(thread, 1);
        lua_pushvalue(thread, -1);
        setPrivate(thread, MAIN_NODE_SLOT);
    } else {
        lua_pop(thread, 1);
    }
    lua_rawset(thread, -3);
    lua_pop(thread, 1);
    ThreadExtraSpace::setOwner(thread, node);
    return node;
}

int ThreadRef::Node::referencesHeld(lua_State* thread) {
    pushPrivate(thread, MAIN_NODE_SLOT);
    auto* mainNode = static_cast<NodePointer*>(testUdata(thread, -1, NODE_META));
    lua_pop(thread, 1);
    if (!mainNode || !*mainNode)
        return 0;
    std::lock_guard<std::mutex> guard(*(*mainNode)->lock);
    return (*mainNode)->references->held();
}

void ThreadRef::Node::registerMetatable(lua_State* L) {
    static const luaL_Reg methods[] = {{"__index", nodeIndex}, {"__newindex", nodeNewIndex}, {"__gc", nodeGc},
                                       {"__eq", nodeEq},       {"__tostring", nodeToString}, {nullptr, nullptr}};
    Lua::registerMetatable(L, NODE_META, methods);
}

ThreadRef::ThreadRef() : lock(referenceLock()) {}

ThreadRef::Node* ThreadRef::ownerNode(lua_State* thread, std::shared_ptr<void>& keep) {
    keep = ThreadExtraSpace::owner(thread);
    if (keep)
        return static_cast<Node*>(keep.get());
    // A thread of no known script: the node of its globals, else the main
    // state's.
    pushPrivate(thread, NODE_TABLE);
    lua_pushvalue(thread, LUA_GLOBALSINDEX);
    lua_rawget(thread, -2);
    lua_remove(thread, -2);
    if (lua_isnil(thread, -1)) {
        lua_pop(thread, 1);
        pushPrivate(thread, MAIN_NODE_SLOT);
    }
    auto* found = static_cast<NodePointer*>(testUdata(thread, -1, NODE_META));
    lua_pop(thread, 1);
    if (!found || !*found)
        throw std::runtime_error("shared_ptr<ThreadRef::Node> expected");
    return found->get();
}

ThreadRef::ThreadRef(lua_State* thread) : lock(referenceLock()) {
    std::shared_ptr<void> owner;
    Node* into = ownerNode(thread, owner);
    std::lock_guard<std::mutex> guard(*lock);
    if (into->released)
        return;
    // Linked last: a reference that fails (Lua's memory error) leaves the
    // node without a pointer to this half-made handle.
    refer(thread, into);
    link(into);
}

ThreadRef::ThreadRef(lua_State* thread, int valueIndex) : lock(referenceLock()) {
    std::shared_ptr<void> owner;
    Node* into = ownerNode(thread, owner);
    lua_pushvalue(thread, valueIndex);
    std::lock_guard<std::mutex> guard(*lock);
    if (into->released) {
        lua_pop(thread, 1);
        return;
    }
    const int value = into->references->take(thread);
    try {
        refer(thread, into);
    } catch (...) {
        into->references->giveBack(value);
        throw;
    }
    valueReference = value;
    link(into);
}

ThreadRef::ThreadRef(const ThreadRef& other) : lock(referenceLock()) {
    std::lock_guard<std::mutex> guard(*lock);
    if (other.node)
        link(other.node);
    if (other.state)
        refer(other.state, other.node);
}

ThreadRef& ThreadRef::operator=(const ThreadRef& other) {
    if (this == &other)
        return *this;
    std::lock_guard<std::mutex> guard(*lock);
    // The reference is released with the node it was taken under and taken
    // again under the new one, so that a shared reference is counted where
    // it is kept.
    if (state != other.state || node != other.node) {
        release();
        unlink();
        if (other.node)
            link(other.node);
        if (other.state)
            refer(other.state, other.node);
    }
    return *this;
}

ThreadRef::~ThreadRef() {
    if (!finished)
        reset();
}

// Released while still linked: the node tells whether the thread's
// reference is shared.
void ThreadRef::reset() {
    std::lock_guard<std::mutex> guard(*lock);
    release();
    unlink();
}

void ThreadRef::resetBeforeDestruction() {
    std::lock_guard<std::mutex> guard(*lock);
    release();
    unlink();
    finished = true;
}

// A handle with a state is linked to a node (the node's reference table
// holds its references).
void ThreadRef::release() {
    if (state && threadReference && node) {
        if (node->sharedCount > 0 && node->sharedThread == state && node->sharedReference == threadReference) {
            if (--node->sharedCount == 0) {
                node->sharedThread = nullptr;
                node->sharedReference = 0;
                node->references->giveBack(threadReference);
            }
        } else {
            node->references->giveBack(threadReference);
        }
    }
    threadReference = 0;
    state = nullptr;
}

int ThreadRef::keep(lua_State* thread) const { return node->references->take(thread); }

void ThreadRef::drop(int reference) const { node->references->giveBack(reference); }

void ThreadRef::pushKept(lua_State* thread, int reference) const { node->references->push(thread, reference); }

// Without a node (a copy of a handle that has none) nothing is referred to.
void ThreadRef::refer(lua_State* thread, Node* into) {
    if (!into)
        return;
    if (into->sharedCount > 0 && into->sharedThread == thread) {
        ++into->sharedCount;
        threadReference = into->sharedReference;
        state = thread;
        return;
    }
    lua_pushthread(thread);
    threadReference = into->references->take(thread);
    state = thread;
    if (into->sharedCount == 0) {
        into->sharedThread = thread;
        into->sharedReference = threadReference;
        into->sharedCount = 1;
    }
}

void ThreadRef::link(Node* into) {
    node = into;
    previous = nullptr;
    next = into->head;
    if (next)
        next->previous = this;
    into->head = this;
}

void ThreadRef::unlink() {
    if (!node)
        return;
    if (previous)
        previous->next = next;
    else
        node->head = next;
    if (next)
        next->previous = previous;
    node = nullptr;
    previous = next = nullptr;
}

}  // namespace Lua
}  // namespace VNT
