/*
 * Follows abuse reports from filing to the HTTP post, against a server on the loopback address.
 * Filing hands a report and the chat history to the reporter, whose worker thread posts the
 * documents one after another and prints a message for each outcome. The tests wait on those
 * printed messages and on the server's request count, because both change on other threads. They
 * cover the document's text, a failed post, the bound on waiting reports and a reporter destroyed
 * during a post.
 */
#include "network/players/AbuseReporter.h"

#include "network/ChatTestSupport.h"
#include "network/players/Player.h"

#include "support/LoopbackHttpServer.h"
#include "support/ThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace VNT;
using VNT::Network::AbuseReport;
using VNT::Network::AbuseReporter;
using VNT::Network::ChatMessage;
using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;
using testing_support::PrintedMessages;
using testing_support::waitUntil;

namespace {

// The submitter and the comment are what the tests vary. The abuser's id can stay fixed because
// the expected documents do not contain it.
AbuseReport report(int submitter, const std::string& comment) {
    AbuseReport r;
    r.submitterId = submitter;
    r.abuserId = 1;
    r.comment = comment;
    return r;
}

}  // namespace

TEST(AbuseReporter, DocumentCarriesTheSubmitterTheCommentAndTheLinesOldestFirst) {
    AbuseReport r = report(2, "said <this> & \"that\"");
    r.messages.push_back({1, "hi", "{0000000A-0000-0000-0000-000000000001}"});
    r.messages.push_back({0, "bye", "{0000000A-0000-0000-0000-000000000002}"});
    std::ostringstream out;
    AbuseReporter::writeDocument(r, out);
    EXPECT_EQ(out.str(), "<report userID=\"2\">\n"
                         "\t<comment>said &lt;this&gt; &amp; &quot;that&quot;</comment>\n"
                         "\t<messages>\n"
                         "\t\t<message userID=\"1\" guid=\"{0000000A-0000-0000-0000-000000000001}\">hi</message>\n"
                         "\t\t<message userID=\"0\" guid=\"{0000000A-0000-0000-0000-000000000002}\">bye</message>\n"
                         "\t</messages>\n"
                         "</report>");

    // Without chat the "messages" element is there, empty.
    std::ostringstream empty;
    AbuseReporter::writeDocument(report(0, ""), empty);
    // "<messages" matches an open or a self-closing element. The search for a single line ends in
    // a space, so that it cannot match "<messages".
    EXPECT_NE(empty.str().find("<messages"), std::string::npos) << empty.str();
    EXPECT_EQ(empty.str().find("<message "), std::string::npos) << empty.str();
}

TEST(AbuseReporter, PostsEachReportOnceInFilingOrderWithTheHistoryOfItsFiling) {
    testing_support::trustLoopback();
    // The index counts requests from 0, so the answer depends on the order of arrival.
    LoopbackHttpServer server([](const HttpRequest&, int index) {
        HttpResponse answer;
        // The first post fails: the report is dropped, not tried again.
        if (index == 0) {
            answer.status = 500;
            answer.reason = "Internal Server Error";
        }
        return answer;
    });
    const std::string url = server.url("/r");
    PrintedMessages messages;
    auto one = testing_support::newPlayer(1);
    std::deque<ChatMessage> history;
    history.emplace_back("first line", one);
    // A line without a speaker is reported with user id 0.
    history.emplace_back("no speaker", nullptr);
    {
        AbuseReporter reporter(url);
        reporter.add(report(5, "dropped"), history);
        // The history is copied when the report is filed.
        history.emplace_back("later line", one);
        reporter.add(report(6, "second"), history);
        reporter.add(report(7, "third"), std::deque<ChatMessage>());
        // The reporter must stay alive until its posts are done, because destroying it abandons
        // what still waits. The failed post prints a warning, so three reports give two Info
        // lines. Posts go in filing order, so the second of these means that all three have ended.
        ASSERT_TRUE(waitUntil([&] { return messages.of(MessageType::Info).size() >= 2; }));
    }
    // Each report carries the history as it was when it was filed.
    auto document = [&](AbuseReport r, std::size_t lines) {
        // Takes the first lines of the final history, which are those present at filing: two for
        // the first report and three for the second, after "later line" was added. The third was
        // filed with an empty history, hence 0.
        for (std::size_t i = 0; i < lines; ++i) {
            const auto* p = static_cast<Network::Player*>(history[i].source.get());
            r.messages.push_back({p ? p->getUserId() : 0, history[i].message, history[i].guid});
        }
        std::ostringstream out;
        AbuseReporter::writeDocument(r, out);
        return out.str();
    };
    const std::string expected[] = {document(report(5, "dropped"), 2), document(report(6, "second"), 3),
                                    document(report(7, "third"), 0)};
    const auto requests = server.requests();
    // Checked before the loop, which indexes the three expected documents by request number.
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].target, "/r");
        EXPECT_FALSE(requests[i].hasHeader("Content-Encoding")) << i;
        EXPECT_EQ(requests[i].body, expected[i]) << i;
    }
    EXPECT_EQ(messages.of(MessageType::Warning),
              std::vector<std::string>{"Unable to post abuse report to " + url + ". Internal Server Error"});
    EXPECT_EQ(messages.of(MessageType::Info),
              (std::vector<std::string>{"Posted abuse report to " + url, "Posted abuse report to " + url}));
}

TEST(AbuseReporter, ReportsWaitingBeyondTheBoundAreDropped) {
    testing_support::trustLoopback();
    LoopbackHttpServer server([](const HttpRequest&, int index) {
        HttpResponse answer;
        // Holds the worker on the first post while the queue fills.
        if (index == 0)
            answer.delayMilliseconds = 1000;
        return answer;
    });
    PrintedMessages messages;
    // The report being posted counts towards the bound. With the first one held, maxPending - 1
    // more fit, and of the maxPending + 2 filed in the loop the last three are dropped.
    const std::size_t filed = AbuseReporter::maxPending + 3;
    {
        AbuseReporter reporter(server.url("/r"));
        reporter.add(report(0, "held"), {});
        // Filing goes on only once the first post has reached the server, so the worker cannot
        // empty the queue meanwhile.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
        for (std::size_t i = 1; i < filed; ++i)
            reporter.add(report(0, "queued"), {});
        // A dropped report prints no Info line, so this count is reached when each accepted report
        // has been posted.
        ASSERT_TRUE(waitUntil([&] { return messages.of(MessageType::Info).size() == AbuseReporter::maxPending; }));
    }
    EXPECT_EQ(server.requestCount(), AbuseReporter::maxPending);
    const std::string dropped =
        "Abuse report dropped: " + std::to_string(AbuseReporter::maxPending) + " reports are waiting to be posted";
    EXPECT_EQ(messages.of(MessageType::Warning), std::vector<std::string>(3, dropped));
}

TEST(AbuseReporter, GoingAwayNeitherWaitsForAPostNorPostsWhatWaits) {
    testing_support::trustLoopback();
    // The answer is held back until the reporter is gone: going away
    // returns while the post is still under way (waiting for it would hang).
    std::atomic<bool> answer{false};
    LoopbackHttpServer server([&answer](const HttpRequest&, int) {
        waitUntil([&answer] { return answer.load(); });
        return HttpResponse();
    });
    PrintedMessages messages;
    // Taken before the reporter exists, so that a worker left over from an earlier test is not
    // mistaken for this one.
    const std::vector<long> before = testing_support::threadsNamed("vnt_abusereporter");
    auto reporter = std::make_unique<AbuseReporter>(server.url("/r"));
    reporter->add(report(0, "slow"), {});
    reporter->add(report(0, "waiting"), {});
    // Makes sure the first post is under way; otherwise the reporter could go before anything was
    // sent.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    const long worker = testing_support::threadNamedSince(before, "vnt_abusereporter");
    ASSERT_NE(worker, 0);
    reporter.reset();
    EXPECT_TRUE(messages.of(MessageType::Info).empty()) << "the post ended before the reporter went";
    // Released only after the check above, which shows that the destructor returned with the post
    // unfinished.
    answer = true;
    // The post under way ends on the worker's time, and then the worker
    // ends; the waiting one is never sent.
    ASSERT_TRUE(waitUntil([&] { return messages.of(MessageType::Info).size() == 1; }));
    // The request count is final only when the worker has ended. Read earlier, it could miss a
    // second post still to come.
    ASSERT_TRUE(waitUntil([&] { return !testing_support::threadListed(worker); }));
    EXPECT_EQ(server.requestCount(), 1u);
}
