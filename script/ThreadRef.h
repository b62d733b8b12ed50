// Native handles of Lua threads. A ThreadRef keeps its thread from being
// collected through a reference of its state's reference table and is
// listed in the node of the script that made the thread, so that stopping
// the script invalidates every handle of that script at once: the handles'
// states become null and their users stop using them.
#pragma once

#include <memory>
#include <mutex>

struct lua_State;

namespace VNT {
namespace Lua {

class ThreadRef {
    class References;

public:
    // The per-script list of handles; when the last pointer to a node goes,
    // it releases all its handles.
    class Node {
    public:
        Node();
        ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // Releases every handle of the list and empties it; handles taken
        // afterwards for threads of the node stay empty.
        void releaseAll();
        bool isReleased() const { return released; }

        // A new node for the thread's globals (kept as a userdata that holds
        // one pointer to it, out of the scripts' reach); returns another
        // pointer. The main thread's node serves every thread whose globals
        // have none.
        static std::shared_ptr<Node> create(lua_State* thread);

        // Registers the node userdata's metatable in a new state.
        static void registerMetatable(lua_State* L);

        // The references that the handles of the thread's state hold
        // (threads and values); 0 for a state without a main node.
        static int referencesHeld(lua_State* thread);

    private:
        friend class ThreadRef;
        ThreadRef* head = nullptr;
        std::mutex* lock;
        bool released = false;
        // The state's reference table: made with the main thread's node,
        // shared by every other node of the state.
        std::shared_ptr<References> references;
        // One reference to a thread serves every handle of the node that
        // refers to that thread while any of them is left (most handles of
        // a script, such as its event connections, refer to the script's
        // own thread): the thread, its reference and how many handles
        // share it (0: none is shared).
        lua_State* sharedThread = nullptr;
        int sharedReference = 0;
        int sharedCount = 0;
    };

    ThreadRef();
    // Refers to the thread: looks up the node of the script that owns the
    // thread (falling back to the node of the main state), links in there
    // and takes a registry reference to the thread; stays empty when that
    // script has been stopped. Throws std::runtime_error when the state has
    // no main node.
    explicit ThreadRef(lua_State* thread);
    ThreadRef(const ThreadRef& other);
    ThreadRef& operator=(const ThreadRef& other);
    virtual ~ThreadRef();

    // Null when empty or released.
    lua_State* getState() const { return state; }
    bool empty() const { return state == nullptr; }

    // Unlinks from the node and releases the thread.
    void reset();

protected:
    // As ThreadRef(thread), also taking a registry reference to the value at
    // valueIndex of the thread into valueReference under the same lock
    // (none when the script has been stopped).
    ThreadRef(lua_State* thread, int valueIndex);

    // reset() for a derived handle's destructor (where release() still
    // reaches the derived class); the base destructor then has nothing left
    // to do and skips its own reset.
    void resetBeforeDestruction();

    // Drops the references and clears the state; called under the
    // reference lock, while the handle is still linked to its node.
    virtual void release();

    // The reference table of the handle's node, for a value the handle
    // keeps besides its thread; under the reference lock, on a handle that
    // has a state. keep pops the value on top of the thread's stack into a
    // new reference and answers it (Lua's memory error when the table
    // cannot grow); drop releases a reference; pushKept pushes the value of
    // one onto a thread of the same state.
    int keep(lua_State* thread) const;
    void drop(int reference) const;
    void pushKept(lua_State* thread, int reference) const;

    // The process's reference lock, which is never destroyed.
    std::mutex* lock;
    // The reference of a value the handle keeps besides its thread (a
    // function handle's function); 0 for none.
    int valueReference = 0;

private:
    void link(Node* into);
    void unlink();
    // Refers to the thread, sharing the reference of the node's shared
    // thread when it is the same one (into may be null: no sharing).
    void refer(lua_State* thread, Node* into);
    // The node of the script that owns the thread; keep holds it alive
    // when it is a script's own.
    static Node* ownerNode(lua_State* thread, std::shared_ptr<void>& keep);

    Node* node = nullptr;
    ThreadRef* previous = nullptr;
    ThreadRef* next = nullptr;
    lua_State* state = nullptr;
    int threadReference = 0;
    // Set by resetBeforeDestruction: unlinked and released by this object's
    // own thread, so no other thread reaches it any more.
    bool finished = false;
};

}  // namespace Lua
}  // namespace VNT
