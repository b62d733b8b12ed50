#include "core/reflection/SlotList.h"

#include <boost/signals2/signal.hpp>

namespace VNT {
namespace Reflection {

// What connection handles watch: the signal library's own connection. The
// handler as the signal keeps it owns this body, so the body goes when the
// signal lets go of the handler.
class ConnectionBody {
public:
    boost::signals2::connection connection;
};

class SlotList::State {
public:
    boost::signals2::signal<void(void* const*)> signal;
};

namespace {

struct Handler {
    std::shared_ptr<Slot> slot;
    std::shared_ptr<ConnectionBody> body;
    void operator()(void* const* arguments) const { slot->call(arguments); }
};

}  // namespace

SlotList::SlotList() : state(std::make_shared<State>()) {}

SlotList::~SlotList() {
    // A firing under way keeps the state alive until it ends; from now on
    // every handle reports its handler disconnected.
    state->signal.disconnect_all_slots();
}

Connection SlotList::connect(std::unique_ptr<Slot> slot) {
    auto body = std::make_shared<ConnectionBody>();
    body->connection = state->signal.connect(Handler{std::shared_ptr<Slot>(std::move(slot)), body});
    return Connection(body);
}

void SlotList::fire(void* const* arguments) const {
    // A handler may destroy the object that owns this list.
    const std::shared_ptr<State> keep = state;
    keep->signal(arguments);
}

bool SlotList::empty() const { return state->signal.empty(); }

void SlotList::disconnect(ConnectionBody& body) { body.connection.disconnect(); }

bool SlotList::isConnected(const ConnectionBody& body) { return body.connection.connected(); }

}  // namespace Reflection
}  // namespace VNT
