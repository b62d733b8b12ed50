/*
 * Creates chat lines with their ids, holds lines whose speaker is not known yet, and limits how
 * fast each connection may send lines. Held lines stay in arrival order, which lets hold() and
 * expire() work from the front; the limiter keeps an allowance per address that refills with time.
 */
#include "network/players/ChatMessage.h"

#include "core/Guid.h"

#include <algorithm>
#include <iterator>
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
    // The front is the oldest, so the first line young enough ends the search. A line held for
    // exactly 30 seconds stays.
    while (!lines.empty() && now - lines.front().arrived > maxSeconds) {
        expired.push_back(std::move(lines.front()));
        lines.pop_front();
    }
    return expired;
}

ChatRateLimit::Verdict ChatRateLimit::take(const PeerAddress& sender, double now) {
    auto it = allowances.find(sender);
    if (it == allowances.end()) {
        // After 10 / 2 = 5 seconds without a line an allowance is full again, so forgetting it
        // gives the connection nothing extra.
        if (allowances.size() >= maxConnections)
            for (auto at = allowances.begin(); at != allowances.end();)
                at = now - at->second.updated >= burstLines / linesPerSecond ? allowances.erase(at) : std::next(at);
        // Setting the last log time one interval back lets the first drop be reported without a
        // wait.
        it = allowances.emplace(sender, Allowance{burstLines, now, 0, now - logInterval}).first;
    }
    Allowance& a = it->second;
    if (now > a.updated)
        a.lines = std::min(burstLines, a.lines + (now - a.updated) * linesPerSecond);
    a.updated = std::max(a.updated, now);
    // Ten lines at once use up the burst and the eleventh is dropped; half a second later one more
    // line is allowed.
    if (a.lines >= 1.0) {
        a.lines -= 1.0;
        return {true, 0};
    }
    ++a.dropped;
    if (now - a.logged < logInterval)
        return {false, 0};
    const int dropped = a.dropped;
    a.dropped = 0;
    a.logged = now;
    return {false, dropped};
}

}  // namespace Network
}  // namespace VNT
