/*
 * Tests a queue of delayed callbacks. An entry gets its due time from the clock when it is added,
 * and runs on a heartbeat of the run service in the same data model once that time has come,
 * earliest first and in order of adding when equal. Failures turn into warnings on the standard
 * output object and do not stop the queue. The clock is moved by hand, so each test decides
 * exactly what is due.
 */
#include "core/ServiceProvider.h"
#include "world/gameplay/TimerService.h"

#include "core/StandardOut.h"
#include "world/gameplay/GameplayClock.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {
namespace {

using test::GameplayClock;

// Listens for as long as it lives. The destructor must unregister it, because the singleton it
// listens to outlives the test.
class Warnings : public Listener<StandardOut, StandardOutMessage> {
public:
    Warnings() { StandardOut::singleton()->addListener(this); }
    ~Warnings() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Warning)
            texts.push_back(m.message);
    }
    std::vector<std::string> texts;
};

class TimerServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimerService::setClock(&GameplayClock::read);
        timer = ServiceProvider::create<TimerService>(game.get());
        run = ServiceProvider::create<RunService>(game.get());
    }
    void TearDown() override { TimerService::setClock(nullptr); }
    void heartbeat() { run->heartbeat(1.0f / 30.0f); }

    test::OpenDataModel game;
    TimerService* timer = nullptr;
    RunService* run = nullptr;
};

TEST_F(TimerServiceTest, EqualDueTimesRunInOrderAndZeroDelayWaitsForHeartbeat) {
    std::vector<int> order;
    timer->delay([&] { order.push_back(1); }, 1.0);
    // Due before the first entry though added after it. After one second the order is therefore 2,
    // then 1 and 3, which share a due time; being due exactly now is enough to run.
    timer->delay([&] { order.push_back(2); }, 0.5);
    timer->delay([&] { order.push_back(3); }, 1.0);
    timer->delay([&] { order.push_back(0); }, 0.0);
    EXPECT_TRUE(order.empty());
    heartbeat();
    EXPECT_EQ(order, std::vector<int>{0});
    GameplayClock::time() += 1.0;
    heartbeat();
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(timer->pendingCount(), 0u);
}

TEST_F(TimerServiceTest, FailingCallbacksAreReportedAndTheOthersRun) {
    Warnings warnings;
    std::vector<int> ran;
    timer->delay([] { throw std::runtime_error("boom"); }, 0.0);
    timer->delay([] { throw 42; }, 0.0);
    // Calling an empty function throws too, so this is the third failure after a standard
    // exception and a plain int. Only the first has its text checked, which is the exception's own
    // message.
    timer->delay(std::function<void()>(), 0.0);
    timer->delay([&] { ran.push_back(1); }, 0.0);
    EXPECT_NO_THROW(heartbeat());
    EXPECT_EQ(ran, std::vector<int>{1});
    ASSERT_EQ(warnings.texts.size(), 3u);
    EXPECT_EQ(warnings.texts[0], "boom");
    EXPECT_EQ(timer->pendingCount(), 0u);
}

TEST_F(TimerServiceTest, EntryAddedByACallbackRunsThisHeartbeatOnlyIfDueAtItsStart) {
    std::vector<int> ran;
    timer->delay(
        [&] {
            ran.push_back(1);
            timer->delay([&] { ran.push_back(2); }, 0.0);  // clock unchanged: due now
            GameplayClock::time() += 0.1;
            timer->delay([&] { ran.push_back(3); }, 0.0);  // due after the time read
        },
        0.0);
    // The time is read once, at the start. Callback 2 is due at that very time and runs in the
    // same pass; callback 3 is due 0.1 later and waits, although the clock has already moved on.
    heartbeat();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    heartbeat();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(TimerServiceTest, EntriesFollowTheServiceToAnotherDataModel) {
    int ran = 0;
    timer->delay([&] { ++ran; }, 0.0);
    // Without this reference the service could be destroyed on leaving the data model, and the raw
    // pointer would dangle.
    std::shared_ptr<Instance> keep = shared_from(timer);
    timer->setParent(nullptr);
    heartbeat();
    EXPECT_EQ(ran, 0);
    test::OpenDataModel other;
    timer->setParent(other.get());
    heartbeat();  // the old run service no longer drives it
    EXPECT_EQ(ran, 0);
    ServiceProvider::create<RunService>(other.get())->heartbeat(0.1f);
    EXPECT_EQ(ran, 1);
    // Leaves the second data model before that is destroyed at the end of the test; the reference
    // taken above, declared earlier, goes last.
    timer->setParent(nullptr);
}

TEST_F(TimerServiceTest, DestroyingTheServiceDropsItsEntriesUncalled) {
    auto loose = test::make<TimerService>();
    int ran = 0;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    loose->delay([&ran, token] { ++ran; }, 0.0);
    // The copy inside the waiting callback is now the only owner, so the token expires exactly
    // when the service lets go of that callback.
    token.reset();
    loose.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(ran, 0);
}

TEST_F(TimerServiceTest, IsCalledTimerAndHasNoScriptMembers) {
    EXPECT_EQ(timer->getClassName().toString(), "Timer");
    // The same number of properties as the base class means the service adds none of its own.
    EXPECT_EQ(timer->getDescriptor().properties.size(), Instance::classDescriptor().properties.size());
}

}  // namespace
}  // namespace VNT
