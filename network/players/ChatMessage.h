// One chat line as the players service announces it to its listeners and
// keeps it in its history: a line id of its own, the text, the player who
// spoke and a recipient (always empty: every line goes to everybody). Also
// the lines a client holds while their speaker's Player has not arrived.
#pragma once

#include "transport/net/PeerAddress.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class Instance;

namespace Network {

struct ChatMessage {
    // A line with a new id in the registry text form
    // ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"). Throws "Unable to create
    // a GUID" when the system's random source fails.
    ChatMessage(const std::string& message, std::shared_ptr<Instance> source);

    std::string guid;
    std::string message;
    std::shared_ptr<Instance> source;
    std::shared_ptr<Instance> destination;
};

// A line whose speaker is known only by id: players arrive after the world,
// so a late joiner hears lines of players it does not have yet.
struct HeldChatLine {
    std::string scope;
    std::int32_t serial;  // the travelling 24 bits
    std::string message;
    std::string sender;  // the address it came from, for the warning of a line given up
    double arrived;      // seconds, local time
};

// The held lines, oldest first, bounded in count and in age.
class HeldChatLines {
public:
    static constexpr std::size_t maxLines = 64;
    static constexpr double maxSeconds = 30.0;

    // Holds the line; answers the oldest line when it had to go to make room.
    std::vector<HeldChatLine> hold(HeldChatLine line);
    // The held lines of the speaker's id, in arrival order, no longer held.
    std::vector<HeldChatLine> takeFor(const std::string& scope, std::int32_t serial);
    // The lines held longer than maxSeconds at `now`, no longer held.
    std::vector<HeldChatLine> expire(double now);
    std::size_t size() const { return lines.size(); }

private:
    std::deque<HeldChatLine> lines;
};

// How many chat lines a server takes from each connection: a burst of
// `burstLines`, then `linesPerSecond`. The rest is dropped; the drops are
// counted for a log line at most once a second per connection.
class ChatRateLimit {
public:
    static constexpr double burstLines = 10.0;
    static constexpr double linesPerSecond = 2.0;
    static constexpr double logInterval = 1.0;
    // Connections remembered at most; beyond it those that could send a
    // full burst again are forgotten.
    static constexpr std::size_t maxConnections = 256;

    struct Verdict {
        bool accepted;
        int droppedToLog;  // above 0: log this many dropped lines now
    };
    // Takes one line of the sender at `now` (seconds).
    Verdict take(const PeerAddress& sender, double now);

private:
    struct Allowance {
        double lines;    // lines the connection may still send
        double updated;  // when `lines` was last brought up to date
        int dropped;     // since the last log line
        double logged;   // when the last log line was written
    };
    std::map<PeerAddress, Allowance> allowances;
};

}  // namespace Network
}  // namespace VNT
