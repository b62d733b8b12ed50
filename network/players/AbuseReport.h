// One abuse report as the reporter posts it: who filed it, whom it is
// about, the reporter's text and the chat lines said before it was filed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VNT {
namespace Network {

// One line of the chat history as a report carries it.
struct ReportedChatLine {
    std::int32_t userId = 0;  // the speaker's "userId"; 0 when the line has no speaker
    std::string text;
    std::string guid;
};

struct AbuseReport {
    std::int32_t submitterId = 0;  // "userId" of the reporting player; 0 when unknown
    std::int32_t abuserId = 0;     // "userId" of the reported player; 0 when none
    std::string comment;
    std::vector<ReportedChatLine> messages;  // oldest first
};

}  // namespace Network
}  // namespace VNT
