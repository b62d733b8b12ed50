#include "network/players/ChatMessage.h"

#include "core/Guid.h"

#include <utility>

namespace VNT {
namespace Network {

ChatMessage::ChatMessage(const std::string& message, std::shared_ptr<Instance> source)
    : guid(Guid::makeGuidText()), message(message), source(std::move(source)) {}

}  // namespace Network
}  // namespace VNT
