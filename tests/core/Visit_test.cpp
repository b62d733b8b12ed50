#include "core/Visit.h"

#include "core/Creatable.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/StandardOut.h"
#include "support/LoopbackHttpServer.h"
#include "support/Eventually.h"
#include "support/ThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;
using VNT::Visit;

namespace {

std::shared_ptr<Visit> newVisit() { return VNT::Creatable<VNT::Instance>::createInstance<Visit>(); }

using testing_support::eventually;

struct Messages : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    std::atomic<int> count{0};
    Messages() { VNT::StandardOut::singleton()->addListener(this); }
    ~Messages() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage&) override { ++count; }
};

// A server whose third request is held until the test lets it go: the
// pinger is known to be inside that request while the test replaces or
// stops it. A minute is the bound only a hang reaches.
struct HeldServer {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    LoopbackHttpServer server{[this](const HttpRequest&, int index) {
        std::unique_lock<std::mutex> lock(mutex);
        if (index == 2)
            changed.wait_for(lock, std::chrono::seconds(60), [this] { return released; });
        return HttpResponse();
    }};
    ~HeldServer() { release(); }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

}  // namespace

// SetUploadUrl is open to document scripts (level 1), which start the test
// games, and closed to a place's own scripts (identity 2); reading the
// address and pinging need level 4.
TEST(Visit, ANewVisitHasNoUploadUrlAndItsFunctionsNeedTheirLevels) {
    auto visit = newVisit();
    EXPECT_EQ("Visit", visit->getName());
    EXPECT_EQ("NoVisit", visit->getUploadUrl());
    visit->setUploadUrl("");
    EXPECT_EQ("", visit->getUploadUrl());
    const auto& descriptor = Visit::classDescriptor();
    for (const auto& [name, level] :
         {std::pair<const char*, int>{"SetUploadUrl", 1}, {"GetUploadUrl", 4}, {"SetPing", 4}}) {
        const auto found = descriptor.functions.findDescriptor(name);
        ASSERT_NE(descriptor.functions.end(), found) << name;
        EXPECT_EQ(level, (*found)->security) << name;
    }
}

TEST(Visit, SetPingPingsUntilReplacedOrStopped) {
    testing_support::trustLoopback();
    HeldServer first, second;
    auto visit = newVisit();
    const std::vector<long> before = testing_support::threadsNamed("vnt_visit");
    visit->setPing(first.server.url("/ping"), 0);  // back to back
    ASSERT_TRUE(eventually([&] { return first.server.requestCount() == 3; }));
    const long firstPinger = testing_support::threadNamedSince(before, "vnt_visit");
    ASSERT_NE(0, firstPinger);
    // Replaced while its third ping is on the way: that ping is its last.
    visit->setPing(second.server.url("/ping2"), 0);
    first.release();
    ASSERT_TRUE(eventually([&] { return !testing_support::threadListed(firstPinger); }));
    EXPECT_EQ(3u, first.server.requestCount());

    ASSERT_TRUE(eventually([&] { return second.server.requestCount() == 3; }));
    const long secondPinger = testing_support::threadNamedSince(before, "vnt_visit");
    ASSERT_NE(0, secondPinger);
    visit->setPing("", 5);
    second.release();
    ASSERT_TRUE(eventually([&] { return !testing_support::threadListed(secondPinger); }));
    EXPECT_EQ(3u, second.server.requestCount());
    EXPECT_EQ("/ping2", second.server.requests().back().target);
}

// A failed ping prints nothing: the pinger's failure is handled in full
// once it sleeps out its interval.
TEST(Visit, AnUnreachablePingUrlIsSilent) {
    testing_support::trustLoopback();
    Messages messages;
    int port;
    {
        LoopbackHttpServer closed([](const HttpRequest&, int) { return HttpResponse(); });
        port = closed.port;
    }
    auto visit = newVisit();
    const std::vector<long> before = testing_support::threadsNamed("vnt_visit");
    visit->setPing("http://127.0.0.1:" + std::to_string(port) + "/", 1);
    long pinger = 0;
    ASSERT_TRUE(eventually([&] { return (pinger = testing_support::threadNamedSince(before, "vnt_visit")) != 0; }));
    ASSERT_TRUE(eventually([&] { return testing_support::threadInTimedSleep(pinger); }))
        << "the pinger never reached its interval's sleep";
    EXPECT_EQ(0, messages.count);
    visit->setPing("", 0);
}
