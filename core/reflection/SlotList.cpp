#include "core/reflection/SlotList.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace VNT {
namespace Reflection {

// One handler in its list: what connection handles watch. The list holds
// the only strong reference (and a firing calling the handler a second one
// while the call lasts), so the body goes when the list lets go of it.
class ConnectionBody {
public:
    ConnectionBody(std::unique_ptr<Slot> slot, const std::shared_ptr<SlotList::State>& owner)
        : slot(std::move(slot)), owner(owner) {}

    std::unique_ptr<Slot> slot;
    const std::weak_ptr<SlotList::State> owner;
    // Guarded by the owner's lock: still in the list, and where.
    bool connected = true;
    std::size_t index = 0;
};

// The handlers in order of connection. A disconnected handler leaves an
// empty place behind, so that the positions a firing under way walks stay
// put; the places are closed up when no firing is under way and they make
// up half the list.
class SlotList::State {
public:
    std::mutex lock;
    std::vector<std::shared_ptr<ConnectionBody>> bodies;
    std::size_t emptyPlaces = 0;
    int firing = 0;

    // Under the lock.
    void closeUp() {
        std::size_t kept = 0;
        for (std::shared_ptr<ConnectionBody>& body : bodies)
            if (body) {
                body->index = kept;
                bodies[kept++] = std::move(body);
            }
        bodies.resize(kept);
        emptyPlaces = 0;
    }

    // Takes the body out of the list, under the lock; the caller lets go
    // of the answer after unlocking (destroying a handler may touch lists).
    std::shared_ptr<ConnectionBody> take(ConnectionBody& body) {
        std::shared_ptr<ConnectionBody> taken = std::move(bodies[body.index]);
        body.connected = false;
        ++emptyPlaces;
        if (firing == 0 && 2 * emptyPlaces >= bodies.size())
            closeUp();
        return taken;
    }
};

SlotList::SlotList() : state(std::make_shared<State>()) {}

SlotList::~SlotList() {
    // A firing under way keeps the state alive until it ends; from now on
    // every handle reports its handler disconnected.
    std::vector<std::shared_ptr<ConnectionBody>> gone;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        for (const std::shared_ptr<ConnectionBody>& body : state->bodies)
            if (body)
                body->connected = false;
        gone.swap(state->bodies);
        state->emptyPlaces = 0;
    }
}

Connection SlotList::connect(std::unique_ptr<Slot> slot) {
    auto body = std::make_shared<ConnectionBody>(std::move(slot), state);
    std::lock_guard<std::mutex> hold(state->lock);
    body->index = state->bodies.size();
    Connection connection(body);
    state->bodies.push_back(std::move(body));
    return connection;
}

void SlotList::fire(void* const* arguments) const {
    // A handler may destroy the object that owns this list.
    const std::shared_ptr<State> keep = state;
    std::size_t count;
    {
        std::lock_guard<std::mutex> hold(keep->lock);
        ++keep->firing;
        count = keep->bodies.size();
    }
    struct Done {
        State& state;
        ~Done() {
            std::lock_guard<std::mutex> hold(state.lock);
            if (--state.firing == 0 && state.emptyPlaces > 0 && 2 * state.emptyPlaces >= state.bodies.size())
                state.closeUp();
        }
    } done{*keep};
    // The handlers connected when the firing began (the places up to
    // count: nothing is closed up while it runs), less those disconnected
    // since.
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<ConnectionBody> body;
        {
            std::lock_guard<std::mutex> hold(keep->lock);
            if (i < keep->bodies.size())
                body = keep->bodies[i];
        }
        if (body)
            body->slot->call(arguments);
    }
}

bool SlotList::empty() const {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->bodies.size() == state->emptyPlaces;
}

void SlotList::disconnect(ConnectionBody& body) {
    const std::shared_ptr<State> list = body.owner.lock();
    if (!list)
        return;
    std::shared_ptr<ConnectionBody> taken;
    {
        std::lock_guard<std::mutex> hold(list->lock);
        if (body.connected)
            taken = list->take(body);
    }
    // The handler (unless a firing is calling it) goes here, unlocked.
}

bool SlotList::isConnected(const ConnectionBody& body) {
    const std::shared_ptr<State> list = body.owner.lock();
    if (!list)
        return false;
    std::lock_guard<std::mutex> hold(list->lock);
    return body.connected;
}

}  // namespace Reflection
}  // namespace VNT
