#include "script/WaitingThreads.h"

#include "core/Creatable.h"
#include "core/Security.h"
#include "script/LuaApi.h"
#include "world/model/DataModel.h"

#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace VNT;

namespace {

class WaitingThreadsTest : public ScriptTest::LuaTest {
protected:
    WaitingThreadsTest() { defaultIdentity = 3; }
    void beat(float gameTime, float step) { context->onHeartbeat(Heartbeat{gameTime, step}); }
};

}  // namespace

TEST_F(WaitingThreadsTest, WaitResumesOnTheNextStepWithStepAndGameTime) {
    for (const char* argument : {"", "0", "'soon'"}) {
        run(std::string("a, b = 'none' a, b = wait(") + argument + ")");
        EXPECT_EQ(line("print(a)"), "none");
        beat(5.0f, 0.25f);
        EXPECT_EQ(line("print(a, b)"), "0.25 5") << argument;
    }
}

TEST_F(WaitingThreadsTest, WaitAccumulatesStepTime) {
    run("done = nil done = wait(1)");
    const float step = 1.0f / 30.0f;
    double accumulated = 0;
    int beats = 0;
    while (line("print(done)") == "nil" && beats < 100) {
        accumulated += step;
        beat(100.0f, step);
        ++beats;
    }
    // Resumed on the first heartbeat at which the accumulated step time
    // reaches 1, with that time.
    EXPECT_GE(accumulated, 1.0);
    EXPECT_LT(accumulated - static_cast<double>(step), 1.0);
    EXPECT_EQ(line("print(math.abs(done - " + std::to_string(accumulated) + ") < 1e-6)"), "true");
}

TEST_F(WaitingThreadsTest, DelayRunsLaterWithCallersGlobalsAndIdentity) {
    EXPECT_EQ(line("secret = 'mine' delay(0.5, function(e, g) print(e, g, secret) printidentity() end) "
                   "print('returned')",
                   2),
              "returned");
    ScriptTest::Capture early;
    beat(1.0f, 0.25f);
    EXPECT_TRUE(early.all().empty());
    ScriptTest::Capture capture;
    beat(2.0f, 0.25f);
    EXPECT_EQ(capture.texts(MessageType::Output), (std::vector<std::string>{"0.5 2 mine", "Current identity is 2"}));
}

TEST_F(WaitingThreadsTest, DelayErrors) {
    EXPECT_EQ(error("delay(2)", 2), "delay function requires 2 arguments");
    run("delay(0, 5)", 2);
    ScriptTest::Capture capture;
    beat(1.0f, 0.1f);
    ASSERT_EQ(capture.texts(MessageType::Error).size(), 1u);
    EXPECT_NE(capture.texts(MessageType::Error)[0].find("attempt to call"), std::string::npos);
}

// A thread that waits again right after resuming is not resumed twice in
// one step.
TEST_F(WaitingThreadsTest, ThreadIsResumedOncePerStep) {
    run("n = 0 while true do n = n + 1 print(n) wait() end");
    ScriptTest::Capture capture;
    beat(1.0f, 0.1f);
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"2"});
}

// A thread that yields on its own goes on at the next step.
TEST_F(WaitingThreadsTest, PlainYieldGoesOnAtTheNextStep) {
    run("print('a') coroutine.yield() print('b')");
    ScriptTest::Capture capture;
    beat(1.0f, 0.1f);
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"b"});
}

// A wait where Lua cannot yield fails at once and leaves no entry that
// would resume the thread early later.
TEST_F(WaitingThreadsTest, WaitThatCannotYieldLeavesNoEntry) {
    const std::string message =
        error("local t = setmetatable({}, {__index = function() return wait() end}) local x = t.x");
    EXPECT_NE(message.find("attempt to yield across metamethod/C-call boundary"), std::string::npos) << message;
    EXPECT_EQ(context->getWaitQueue()->size(), 0u);
}

// One resumption that throws does not drop the other threads of the step.
TEST_F(WaitingThreadsTest, EachEntryIsHandledOnItsOwn) {
    run("delay(0, function() error('first') end) delay(0, function() print('second') end)");
    ScriptTest::Capture capture;
    beat(1.0f, 0.1f);
    EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"second"});
}

// The timeout: a game script looping forever fails at its current line;
// other identities are not affected; the next heartbeat clears the flag.
TEST(ScriptTimeout, StopsARunawayGameScript) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        DataModel::Lock lock(game);
        auto* scripts = game->ServiceProvider::create<ScriptContext>();
        scripts->openState();
        {
            Security::Impersonator impersonator(4);
            scripts->setTimeout(0.2);
        }
        scripts->onHeartbeat(Heartbeat{0.0f, 0.03f});
        ScriptTest::Capture capture;
        std::string message;
        try {
            scripts->execute(2, "local i = 0\nwhile true do\n  i = i + 1\nend", "Runaway");
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message.substr(0, 10), "Runaway:3:") << message;
        EXPECT_NE(message.find("Game script timout"), std::string::npos) << message;
        EXPECT_TRUE(scripts->isTimedOut());
        // Threads of game scripts are refused until the next heartbeat;
        // those of other identities run.
        EXPECT_THROW(scripts->execute(2, "print('refused')", "x"), std::runtime_error);
        scripts->execute(4, "print('trusted')", "x");
        scripts->onHeartbeat(Heartbeat{0.1f, 0.03f});
        EXPECT_FALSE(scripts->isTimedOut());
        scripts->execute(2, "print('runs again')", "x");
        EXPECT_EQ(capture.texts(MessageType::Output), (std::vector<std::string>{"trusted", "runs again"}));
        {
            Security::Impersonator impersonator(4);
            scripts->setTimeout(0);
        }
    }
    DataModel::close(game, false);
}

// A waiting game thread that is due while its context is timed out is
// tried again on the next step, not lost.
TEST(ScriptTimeout, RefusedWaitingThreadRunsAtTheNextStep) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        DataModel::Lock lock(game);
        auto* scripts = game->ServiceProvider::create<ScriptContext>();
        scripts->execute(2, "wait() print('resumed')", "w");
        {
            Security::Impersonator impersonator(4);
            scripts->setTimeout(0.3);
        }
        // No heartbeat re-arms the deadline: the watchdog flags the context
        // (waited for; the bound is only reached if it never does).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!scripts->isTimedOut() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(scripts->isTimedOut());
        ScriptTest::Capture capture;
        // The step of this heartbeat runs after the flag is cleared; flag it
        // again by hand through a step of the queue alone.
        scripts->getWaitQueue()->step(0.0, 0.1);
        EXPECT_EQ(capture.texts(MessageType::Error),
                  std::vector<std::string>{"Game script timout: game script handlers skipped until the next step"});
        EXPECT_EQ(scripts->getWaitQueue()->size(), 1u);
        scripts->onHeartbeat(Heartbeat{0.1f, 0.03f});
        EXPECT_EQ(capture.texts(MessageType::Output), std::vector<std::string>{"resumed"});
        {
            Security::Impersonator impersonator(4);
            scripts->setTimeout(0);
        }
    }
    DataModel::close(game, false);
}
