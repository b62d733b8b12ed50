/*
 * Tests the renewer that keeps a login alive by asking a page of the base URL and then waiting as
 * many minutes as the answer says. The renewer works in the background, so the tests steer it
 * through StepClock: it blocks in sleepUntil, the test sees the wait it asked for, and endWait
 * lets it go on to the next request. A loopback server gives the answers, and Warnings collects
 * what the renewer reports. The last tests cover the setting that shortens a minute and the real
 * clock behind it.
 */
#include "studio/frame/LoginRenewer.h"

#include "studio/frame/BaseUrl.h"
#include "core/StandardOut.h"

#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace VNT {
namespace {

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;

// A clock whose time moves only when the test lets a wait end: it records
// every wait the renewer asks for, in minutes.
class StepClock : public RenewerClock {
public:
    time_point now() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return time_;
    }
    // Runs on the renewer's side and blocks until the test releases this wait or wakes the clock.
    // The nth wait ends once endWait has been called n times, so a release that comes early is not
    // lost.
    void sleepUntil(time_point when) override {
        std::unique_lock<std::mutex> lock(mutex_);
        waits_.push_back(static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(when - time_).count()));
        const std::size_t mine = waits_.size();
        // One condition variable serves both sides: this tells the test of a new wait, while
        // endWait and wake use it to reach the sleeper. Each side checks its own condition again.
        changed_.notify_all();
        changed_.wait(lock, [&] { return woken_ || released_ >= mine; });
        // A woken sleep was cut short, so the time stays where it was.
        if (!woken_)
            time_ = when;
    }
    // Lasting: later sleeps return at once as well. The tests let the renewer go while its last
    // wait is still open, and nothing but this ends that wait.
    void wake() override {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        changed_.notify_all();
    }

    // The waits asked for once there are count of them (a hang ends the
    // wait after a minute of real time).
    std::vector<int> waitsOnceThereAre(std::size_t count) {
        // After a time-out the list comes back shorter than asked, so the caller's comparison
        // fails instead of the test hanging.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return waits_.size() >= count; });
        return waits_;
    }
    void endWait() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++released_;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    time_point time_{};
    std::vector<int> waits_;
    // Counts releases and is not a flag, so each call of endWait frees one wait and not the one
    // after it.
    std::size_t released_ = 0;
    bool woken_ = false;
};

// Listens for as long as it lives, so it is created before the renewer and outlives it, which also
// catches the first warning.
struct Warnings : Listener<StandardOut, StandardOutMessage> {
    Warnings() { StandardOut::singleton()->addListener(this); }
    ~Warnings() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        // Messages can come from the renewer's thread while the test reads the list.
        std::lock_guard<std::mutex> lock(mutex);
        // Other output of the program may pass here too; the prefix keeps the counts to the
        // renewer's own warnings.
        if (m.type == MessageType::Warning && m.message.rfind("renewLogin ", 0) == 0)
            lines.push_back(m.message);
    }
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(LoginRenewer, TheWaitFollowsTheLeadingNumberOfTheAnswer) {
    // The result stays between 1 and 30: 45 and a number too long to hold give 30, while 0, -3 and
    // text without a leading number give 1. White space before the number and words after it are
    // ignored.
    const struct {
        const char* body;
        int minutes;
    } cases[] = {
        {"10", 10}, {"45", 30}, {"0", 1},      {"-3", 1},        {"", 1},   {"x", 1},
        {"30", 30}, {"31", 30}, {" \t\n7", 7}, {"7 minutes", 7}, {"+4", 4}, {"99999999999999999999", 30},
        {"1", 1},   {"- 3", 1}, {"x10", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginRenewer::waitMinutes(c.body), c.minutes) << '"' << c.body << '"';
}

TEST(LoginRenewer, AsksTheKeepAlivePageOfTheBaseUrlAndWaitsAsTheServiceSays) {
    testing_support::trustLoopback();
    const std::vector<std::string> bodies = {"10", "45", "0", "-3", "", "x"};
    LoopbackHttpServer server([&](const HttpRequest&, int index) {
        HttpResponse response;
        response.body = bodies[static_cast<std::size_t>(index) % bodies.size()];
        return response;
    });
    // The base URL is shared by the whole process, so the old one is kept and put back.
    const std::string before = baseUrl();
    setBaseUrl(server.url(""));
    auto clock = std::make_shared<StepClock>();
    Warnings warnings;
    {
        LoginRenewer renewer(clock);
        // Restored while the renewer runs: it took its address when it was made, so the change
        // must not reach it.
        setBaseUrl(before);
        EXPECT_EQ(renewer.url(), server.url("/Game/KeepAlivePinger.ashx"));
        // Ends all waits but the last. The sixth stays open, so no seventh request is made and the
        // counts below are exact.
        for (std::size_t i = 1; i < bodies.size(); ++i) {
            ASSERT_EQ(clock->waitsOnceThereAre(i).size(), i);
            clock->endWait();
        }
        EXPECT_EQ(clock->waitsOnceThereAre(bodies.size()), (std::vector<int>{10, 30, 1, 1, 1, 1}));
    }
    // One request per wait, each a GET of the keep-alive page.
    const std::vector<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), bodies.size());
    for (const HttpRequest& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, "/Game/KeepAlivePinger.ashx");
    }
    EXPECT_TRUE(warnings.taken().empty());
}

TEST(LoginRenewer, AFailedRequestWarnsAndWaitsFiveMinutes) {
    testing_support::trustLoopback();
    const struct {
        const char* what;
        HttpResponse response;
    } cases[] = {
        {"no answer",
         [] {
             HttpResponse r;
             r.noAnswer = true;
             return r;
         }()},
        {"a server error",
         [] {
             HttpResponse r;
             r.status = 500;
             r.reason = "Internal Server Error";
             // A valid number on purpose: a wait of 5 and not 10 shows that the body of a failed
             // answer is not used.
             r.body = "10";
             return r;
         }()},
        {"an answer longer than the bound",
         [] {
             HttpResponse r;
             // Two characters over the bound. Cut off or read in full it would still mean 10, so
             // the wait of 5 shows that the answer was refused.
             r.body = "10" + std::string(LoginRenewer::kBodyMost, ' ');
             return r;
         }()},
    };
    for (const auto& c : cases) {
        LoopbackHttpServer server([&](const HttpRequest&, int) { return c.response; });
        auto clock = std::make_shared<StepClock>();
        Warnings warnings;
        const std::string url = server.url(LoginRenewer::kPath);
        {
            LoginRenewer renewer(url, clock);
            EXPECT_EQ(clock->waitsOnceThereAre(1), std::vector<int>{5}) << c.what;
        }
        const std::vector<std::string> lines = warnings.taken();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].rfind("renewLogin " + url + " failed: ", 0), 0u) << lines[0];
    }
}

TEST(LoginRenewer, AnEmptyBaseUrlKeepsTryingEveryFiveMinutes) {
    auto clock = std::make_shared<StepClock>();
    const std::string before = baseUrl();
    // Leaves the renewer a bare path with no host, so each request fails; the second wait shows
    // that a failure does not end the loop.
    setBaseUrl("");
    Warnings warnings;
    {
        LoginRenewer renewer(clock);
        setBaseUrl(before);
        EXPECT_EQ(renewer.url(), "/Game/KeepAlivePinger.ashx");
        clock->waitsOnceThereAre(1);
        clock->endWait();
        EXPECT_EQ(clock->waitsOnceThereAre(2), (std::vector<int>{5, 5}));
    }
    EXPECT_EQ(warnings.taken().size(), 2u);
}

TEST(LoginRenewer, TheMinuteSettingTakesOnlyAWholeNumberOfMillisecondsInRange) {
    // No setting at all gives neither a clock nor an error. Both ends, 1 and 60000, are accepted
    // and 60001 is refused. Unlike the service's answer, this text may hold nothing but the
    // number, so " 5" and "12ms" are refused.
    const struct {
        const char* text;
        bool clock;
        bool refused;
    } cases[] = {
        {nullptr, false, false}, {"1", true, false},
        {"60000", true, false},  {"250", true, false},
        {"0", false, true},      {"60001", false, true},
        {"", false, true},       {"-5", false, true},
        {"12ms", false, true},   {"99999999999999999999", false, true},
        {" 5", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        std::string error;
        const std::shared_ptr<RenewerClock> clock = renewerClockFromSetting(c.text, &error);
        EXPECT_EQ(clock != nullptr, c.clock);
        EXPECT_EQ(!error.empty(), c.refused) << error;
        if (c.refused)
            EXPECT_NE(error.find("VANTOR_RENEWER_MINUTE_MS"), std::string::npos);
    }
}

TEST(LoginRenewer, AShortMinuteClockSleepsItsMinutesInItsOwnTime) {
    // One minute of 1 ms: a sleep of ten of its minutes ends, and its time
    // has passed them by then (bounded by the test's time-out, not timed).
    const std::shared_ptr<RenewerClock> clock = makeSteadyRenewerClock(std::chrono::milliseconds(1));
    const RenewerClock::time_point start = clock->now();
    // Ten minutes of 1 ms each, so about 10 ms of real time.
    clock->sleepUntil(start + std::chrono::minutes(10));
    EXPECT_GE(clock->now() - start, std::chrono::minutes(10));
    // Woken, it sleeps no more.
    clock->wake();
    // Even at 1 ms a minute, a year would take almost nine minutes, so a clock that forgot the
    // wake would stall here.
    clock->sleepUntil(clock->now() + std::chrono::hours(24 * 365));
}

}  // namespace
}  // namespace VNT
