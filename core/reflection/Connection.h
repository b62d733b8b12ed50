// The link between one signal and one handler. A connection is a plain
// handle: copies refer to the same link, and dropping a handle leaves the
// handler connected. The handler goes when it is disconnected or when its
// signal object goes with the object that raises it.
#pragma once

#include <memory>

namespace VNT {
namespace Reflection {

class ConnectionBody;

class Connection {
public:
    // Connected to nothing.
    Connection() = default;
    explicit Connection(std::weak_ptr<ConnectionBody> body) : body(std::move(body)) {}

    // Stops the handler from being called again, even later in a firing
    // that is under way. Does nothing when already disconnected.
    void disconnect() const;
    bool connected() const;
    // Both handles refer to the same link (two empty handles do too).
    bool sameLink(const Connection& other) const {
        return !body.owner_before(other.body) && !other.body.owner_before(body);
    }

private:
    std::weak_ptr<ConnectionBody> body;
};

}  // namespace Reflection
}  // namespace VNT
