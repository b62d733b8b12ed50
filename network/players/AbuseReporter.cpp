/*
 * Queues abuse reports on the caller's thread and posts them as XML from a worker thread. add()
 * copies the chat lines into the report, puts it at the back of the queue and wakes the worker;
 * postNext() then handles one report per round. The mutex guards the queue alone and is not held
 * while a report is posted, so filing does not wait for the server.
 */
#include "network/players/AbuseReporter.h"

#include "core/http/Http.h"
#include "core/Name.h"
#include "core/StandardOut.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "network/players/Player.h"

#include <exception>
#include <sstream>
#include <utility>

namespace VNT {
namespace Network {

AbuseReporter::AbuseReporter(const std::string& url) : shared(std::make_shared<data>()) {
    // The worker's function holds its own copies of the queue pointer and the address, and not
    // this, so it can finish a post after the reporter is gone.
    std::shared_ptr<data> state = shared;
    worker.reset(new worker_thread([state, url] { return postNext(state, url); }, "vnt_abusereporter"));
}

AbuseReporter::~AbuseReporter() {
    // A report leaves the queue only once its post is over: with none
    // waiting the worker is idle and ends at once, so it is waited for. A
    // post under way is not: the worker ends on its own after it, and the
    // queue it shares lives on until then.
    bool idle;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        idle = shared->queue.empty();
    }
    if (idle)
        worker->join();
}

void AbuseReporter::add(AbuseReport report, const std::deque<ChatMessage>& history) {
    for (const ChatMessage& line : history) {
        // A line without a source, or whose source is not a Player, gives a null speaker and is
        // recorded with user id 0.
        const auto* speaker = dynamic_cast<const Player*>(line.source.get());
        report.messages.push_back(ReportedChatLine{speaker ? speaker->getUserId() : 0, line.message, line.guid});
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        // The report being posted still counts, as it stays in the queue until its post is over:
        // with one under way, 63 more can wait.
        if (shared->queue.size() >= maxPending) {
            StandardOut::singleton()->print(MessageType::Warning,
                                            "Abuse report dropped: %u reports are waiting to be posted",
                                            unsigned(maxPending));
            return;
        }
        shared->queue.push_back(std::move(report));
    }
    // The report must be in the queue before the wake, because a worker that finds the queue empty
    // answers done.
    worker->wake();
}

void AbuseReporter::writeDocument(const AbuseReport& report, std::ostream& out) {
    static const Name& reportTag = Name::declare("report");
    static const Name& commentTag = Name::declare("comment");
    static const Name& messagesTag = Name::declare("messages");
    static const Name& messageTag = Name::declare("message");
    static const Name& userIdName = Name::declare("userID");
    static const Name& guidName = Name::declare("guid");
    XmlElement root(reportTag);
    root.addAttribute(userIdName, int(report.submitterId));
    root.addChild(commentTag)->value.setValue(report.comment);
    XmlElement* messages = root.addChild(messagesTag);
    for (const ReportedChatLine& line : report.messages) {
        XmlElement* message = messages->addChild(messageTag);
        message->value.setValue(line.text);
        message->addAttribute(userIdName, int(line.userId));
        message->addAttribute(guidName, line.guid);
    }
    TextXmlWriter writer(out);
    writer.serialize(root);
}

worker_thread::work_result AbuseReporter::postNext(const std::shared_ptr<data>& shared, const std::string& url) {
    AbuseReport report;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->queue.empty())
            return worker_thread::done;
        // Copied rather than taken out: the entry left at the front tells the destructor that a
        // post is under way.
        report = shared->queue.front();
    }
    try {
        std::stringstream document;
        writeDocument(report, document);
        std::string response;
        Http(url).post(document, false, response);
        StandardOut::singleton()->print(MessageType::Info, "Posted abuse report to %s", url.c_str());
    } catch (const std::exception& e) {
        // Catching here lets a failed post reach the removal below, so one bad report does not
        // block those behind it.
        StandardOut::singleton()->print(MessageType::Warning, "Unable to post abuse report to %s. %s", url.c_str(),
                                        e.what());
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        // The front is still the report just posted, since add() appends at the back and entries
        // are removed nowhere else.
        shared->queue.pop_front();
    }
    return worker_thread::more;
}

}  // namespace Network
}  // namespace VNT
