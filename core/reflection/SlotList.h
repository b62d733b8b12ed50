// The handlers of one signal of one object, called in order of connection.
// The list does not know the signal's argument types: a firing passes an
// array of pointers to the arguments, in declaration order, and each handler
// reads them as the types it was connected for.
//
// Connecting and disconnecting are safe while the handlers run (from a
// handler too): a firing calls the handlers connected when it began, less
// those disconnected since; a handler disconnected during its own call is
// destroyed once that call returns.
#pragma once

#include "core/reflection/Connection.h"

#include <memory>

namespace VNT {
namespace Reflection {

class Slot {
public:
    virtual ~Slot() = default;
    virtual void call(void* const* arguments) = 0;
};

class SlotList {
public:
    SlotList();
    ~SlotList();
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;

    // Adds the handler after the others.
    Connection connect(std::unique_ptr<Slot> slot);
    // Calls the handlers; an exception from a handler ends the firing.
    void fire(void* const* arguments) const;
    // No handler is connected.
    bool empty() const;

    static void disconnect(ConnectionBody& body);
    static bool isConnected(const ConnectionBody& body);

    class State;

private:
    std::shared_ptr<State> state;
};

}  // namespace Reflection
}  // namespace VNT
