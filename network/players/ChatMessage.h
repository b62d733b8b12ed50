// One chat line as the players service announces it to its listeners and
// keeps it in its history: a line id of its own, the text, the player who
// spoke and a recipient (always empty: every line goes to everybody). Also
// the lines a client holds while their speaker's Player has not arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

}  // namespace Network
}  // namespace VNT
