// Posts abuse reports to one address from a background thread
// ("vnt_abusereporter"), one report per round, so that a slow server never
// holds up the game. Filing copies the chat history into the report on the
// caller's thread; the worker builds an XML document of it and posts it.
// A report is posted once: a failed post is reported and dropped.
#pragma once

#include "core/worker_thread.h"
#include "network/players/AbuseReport.h"
#include "network/players/ChatMessage.h"

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {
namespace Network {

class AbuseReporter {
public:
    // Reports that may wait at once. Peers file reports, so the queue is
    // bounded: one filed while this many wait is dropped with a warning.
    static constexpr std::size_t maxPending = 64;

    // Starts the worker for the address.
    explicit AbuseReporter(const std::string& url);
    // Stops the worker; reports still waiting are not posted. Returns at
    // once: a post under way finishes on the worker's own time.
    ~AbuseReporter();

    // Appends the history's lines to the report, queues it and wakes the
    // worker.
    void add(AbuseReport report, const std::deque<ChatMessage>& history);

    // The report document: <report userID="..."> with a "comment" and a
    // "messages" element holding one "message" (userID, guid) per line.
    static void writeDocument(const AbuseReport& report, std::ostream& out);

    AbuseReporter(const AbuseReporter&) = delete;
    AbuseReporter& operator=(const AbuseReporter&) = delete;

private:
    // The queue shared by the owner and the worker; it lives until both are
    // gone.
    struct data {
        std::mutex mutex;
        std::deque<AbuseReport> queue;  // first in, first out
    };

    // One round of the worker: posts the oldest waiting report, if any, and
    // removes it. Answers more after a report, done when none waited.
    static worker_thread::work_result postNext(const std::shared_ptr<data>& shared, const std::string& url);

    std::shared_ptr<data> shared;
    std::unique_ptr<worker_thread> worker;
};

}  // namespace Network
}  // namespace VNT
