#include "network/players/ChatMessage.h"

#include "core/Guid.h"

#include <utility>

namespace VNT {
namespace Network {

ChatMessage::ChatMessage(const std::string& message, std::shared_ptr<Instance> source)
    : guid(Guid::makeGuidText()), message(message), source(std::move(source)) {}

std::vector<HeldChatLine> HeldChatLines::hold(HeldChatLine line) {
    std::vector<HeldChatLine> dropped;
    if (lines.size() >= maxLines) {
        dropped.push_back(std::move(lines.front()));
        lines.pop_front();
    }
    lines.push_back(std::move(line));
    return dropped;
}

std::vector<HeldChatLine> HeldChatLines::takeFor(const std::string& scope, std::int32_t serial) {
    std::vector<HeldChatLine> taken;
    for (auto it = lines.begin(); it != lines.end();) {
        if (it->serial == serial && it->scope == scope) {
            taken.push_back(std::move(*it));
            it = lines.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

std::vector<HeldChatLine> HeldChatLines::expire(double now) {
    std::vector<HeldChatLine> expired;
    while (!lines.empty() && now - lines.front().arrived > maxSeconds) {
        expired.push_back(std::move(lines.front()));
        lines.pop_front();
    }
    return expired;
}

}  // namespace Network
}  // namespace VNT
