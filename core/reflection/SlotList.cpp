#include "core/reflection/SlotList.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace VNT {
namespace Reflection {

// One connected handler. The list and every firing under way hold it; the
// connection handles only watch it.
class ConnectionBody {
public:
    ConnectionBody(std::unique_ptr<Slot> slot, std::weak_ptr<SlotList::State> list)
        : slot(std::move(slot)), list(std::move(list)) {}

    const std::unique_ptr<Slot> slot;
    const std::weak_ptr<SlotList::State> list;
    std::atomic<bool> connected{true};
};

// The handlers as an immutable vector that changes are copied into, so a
// firing walks the vector it took without holding the lock.
class SlotList::State {
public:
    typedef std::vector<std::shared_ptr<ConnectionBody>> Bodies;

    std::shared_ptr<const Bodies> snapshot() const {
        std::lock_guard<std::mutex> lock(mutex);
        return bodies;
    }

    mutable std::mutex mutex;
    std::shared_ptr<const Bodies> bodies = std::make_shared<const Bodies>();
};

SlotList::SlotList() : state(std::make_shared<State>()) {}

SlotList::~SlotList() {
    // Handlers still in a firing under way are destroyed when it ends; every
    // handle reports them disconnected from now on.
    for (const auto& body : *state->snapshot())
        body->connected = false;
}

Connection SlotList::connect(std::unique_ptr<Slot> slot) {
    auto body = std::make_shared<ConnectionBody>(std::move(slot), state);
    std::lock_guard<std::mutex> lock(state->mutex);
    auto bodies = std::make_shared<State::Bodies>(*state->bodies);
    bodies->push_back(body);
    state->bodies = std::move(bodies);
    return Connection(body);
}

void SlotList::fire(void* const* arguments) const {
    const std::shared_ptr<const State::Bodies> bodies = state->snapshot();
    for (const auto& body : *bodies)
        if (body->connected)
            body->slot->call(arguments);
}

bool SlotList::empty() const { return state->snapshot()->empty(); }

void SlotList::disconnect(ConnectionBody& body) {
    if (!body.connected.exchange(false))
        return;
    std::shared_ptr<State> list = body.list.lock();
    if (!list)
        return;
    std::lock_guard<std::mutex> lock(list->mutex);
    auto bodies = std::make_shared<State::Bodies>();
    bodies->reserve(list->bodies->size());
    for (const auto& other : *list->bodies)
        if (other.get() != &body)
            bodies->push_back(other);
    list->bodies = std::move(bodies);
}

bool SlotList::isConnected(const ConnectionBody& body) { return body.connected; }

}  // namespace Reflection
}  // namespace VNT
