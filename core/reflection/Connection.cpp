/*
 * Turns a weak handle into SlotList calls: each method locks the body first, so a link already
 * destroyed counts as disconnected.
 */
#include "core/reflection/Connection.h"

#include "core/reflection/SlotList.h"

namespace VNT {
namespace Reflection {

void Connection::disconnect() const {
    if (std::shared_ptr<ConnectionBody> linked = body.lock())
        SlotList::disconnect(*linked);
}

bool Connection::connected() const {
    std::shared_ptr<ConnectionBody> linked = body.lock();
    return linked && SlotList::isConnected(*linked);
}

}  // namespace Reflection
}  // namespace VNT
