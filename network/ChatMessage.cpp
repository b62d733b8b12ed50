/*
 * Gives each chat message a fresh GUID when it is built from its text and source. Construction
 * throws when no GUID can be made, so no message exists without one.
 */
#include "network/ChatMessage.h"

#include "platform/win/Guid.h"

#include <stdexcept>
#include <utility>

namespace VNT {
namespace Network {

namespace {

std::string newLineId() {
    win::GUID id;
    if (!win::CoCreateGuid(id))
        throw std::runtime_error("Unable to create a GUID");
    return win::StringFromGUID(id);
}

}  // namespace

ChatMessage::ChatMessage(const std::string& message, std::shared_ptr<Instance> source)
    : guid(newLineId()), message(message), source(std::move(source)) {}

}  // namespace Network
}  // namespace VNT
