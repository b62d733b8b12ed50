// One chat line as the players service announces it to its listeners and
// keeps it in its history: a line id of its own, the text, the player who
// spoke and a recipient (always empty: every line goes to everybody).
#pragma once

#include <memory>
#include <string>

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

}  // namespace Network
}  // namespace VNT
