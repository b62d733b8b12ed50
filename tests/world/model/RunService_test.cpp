#include "world/WorldTestSupport.h"

#include "core/StandardOut.h"
#include "world/interfaces/IRunView.h"
#include "world/model/RunService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Records the run-state notifications in order.
struct StateLog : Listener<RunService, RunState>, Listener<RunService, RunTransition> {
    void onEvent(RunService*, const RunState& state) override { entries.push_back("state " + std::to_string(state)); }
    void onEvent(RunService*, const RunTransition& t) override {
        entries.push_back("transition " + std::to_string(t.oldState) + "->" + std::to_string(t.newState));
    }
    std::vector<std::string> entries;
};

TEST(RunService, RunStateTransitions) {
    const struct {
        RunState from;
        RunState requested;
        RunState result;
        bool announced;
    } rows[] = {
        {RS_STOPPED, RS_RUNNING, RS_RUNNING, true},
        {RS_PAUSED, RS_RUNNING, RS_RUNNING, true},
        {RS_RUNNING, RS_PAUSED, RS_PAUSED, true},
        {RS_STOPPED, RS_PAUSED, RS_STOPPED, false},
        {RS_RUNNING, RS_RUNNING, RS_RUNNING, false},
        {RS_RUNNING, RS_STOPPED, RS_STOPPED, true},
        {RS_PAUSED, RS_STOPPED, RS_STOPPED, true},
        {RS_STOPPED, RS_STOPPED, RS_STOPPED, false},
        {RS_RUNNING, static_cast<RunState>(7), RS_RUNNING, false},
    };
    for (const auto& row : rows) {
        auto service = make<RunService>();
        if (row.from == RS_PAUSED) {
            service->setRunState(RS_RUNNING);
            service->setRunState(RS_PAUSED);
        } else {
            service->setRunState(row.from);
        }
        ASSERT_EQ(row.from, service->getRunState());
        StateLog log;
        service->Notifier<RunService, RunState>::addListener(&log);
        service->Notifier<RunService, RunTransition>::addListener(&log);
        service->setRunState(row.requested);
        EXPECT_EQ(row.result, service->getRunState()) << row.from << "->" << row.requested;
        if (row.announced)
            EXPECT_EQ((std::vector<std::string>{"state " + std::to_string(row.requested),
                                                "transition " + std::to_string(row.from) + "->" +
                                                    std::to_string(row.requested)}),
                      log.entries);
        else
            EXPECT_TRUE(log.entries.empty()) << row.from << "->" << row.requested;
        service->Notifier<RunService, RunState>::removeListener(&log);
        service->Notifier<RunService, RunTransition>::removeListener(&log);
    }
}

TEST(RunService, SteppedAdvancesGameTimeAndResetClearsIt) {
    auto service = make<RunService>();
    EXPECT_EQ("Run Service", service->getName());
    EXPECT_FLOAT_EQ(0.033333335f, service->getFixedStep());
    std::vector<float> times;
    struct Steps : Listener<RunService, Stepped> {
        std::vector<float>* times;
        void onEvent(RunService*, const Stepped& e) override { times->push_back(e.gameTime); }
    } steps;
    steps.times = &times;
    service->Notifier<RunService, Stepped>::addListener(&steps);
    service->stepped(0.5f);
    service->stepped(0.25f);
    EXPECT_EQ((std::vector<float>{0.5f, 0.75f}), times);
    EXPECT_DOUBLE_EQ(0.75, service->getGameTime());
    // Reset while stopped clears the time and announces nothing.
    StateLog log;
    service->Notifier<RunService, RunState>::addListener(&log);
    service->setRunState(RS_STOPPED);
    EXPECT_DOUBLE_EQ(0.0, service->getGameTime());
    EXPECT_TRUE(log.entries.empty());
    service->Notifier<RunService, RunState>::removeListener(&log);
    service->Notifier<RunService, Stepped>::removeListener(&steps);
}

TEST(RunService, PostedCallbacksRunFirstInHeartbeatAndFailuresArePrinted) {
    auto service = make<RunService>();
    std::vector<std::string> order;
    struct Beat : Listener<RunService, Heartbeat> {
        std::vector<std::string>* order;
        void onEvent(RunService*, const Heartbeat&) override { order->push_back("heartbeat"); }
    } beat;
    beat.order = &order;
    service->Notifier<RunService, Heartbeat>::addListener(&beat);
    struct Errors : Listener<StandardOut, StandardOutMessage> {
        std::vector<std::string> texts;
        void onEvent(StandardOut*, const StandardOutMessage& m) override {
            if (m.type == MessageType::Error)
                texts.push_back(m.message);
        }
    } errors;
    StandardOut::singleton()->addListener(&errors);

    service->post([&] {
        order.push_back("first");
        // Posted during the drain: runs in the same Heartbeat.
        service->post([&] { order.push_back("nested"); });
    });
    service->post([] { throw std::runtime_error("callback failed"); });
    service->post(std::function<void()>());
    service->post([&] { order.push_back("last"); });
    service->heartbeat(1.0f / 30.0f);
    StandardOut::singleton()->removeListener(&errors);
    service->Notifier<RunService, Heartbeat>::removeListener(&beat);

    EXPECT_EQ((std::vector<std::string>{"first", "last", "nested", "heartbeat"}), order);
    ASSERT_EQ(2u, errors.texts.size());
    EXPECT_EQ("callback failed", errors.texts[0]);
}

struct TestView : IRunView {
    void invalidate() override { ++invalidations; }
    void setFrameTimeError(double seconds) override { lastSlack = seconds; }
    std::atomic<int> invalidations{0};
    std::atomic<double> lastSlack{0.0};
};

TEST(RunService, FrameSynchronisationCountsEachViewOnce) {
    auto service = make<RunService>();
    service->requestFrame();
    EXPECT_EQ(0, service->getPendingFrames());

    TestView a, b, stranger;
    service->addView(&a);
    service->addView(&b);
    service->requestFrame();
    EXPECT_EQ(2, service->getPendingFrames());
    EXPECT_EQ(1, a.invalidations);
    service->requestFrame();
    EXPECT_EQ(1, a.invalidations) << "a request while frames are pending does nothing";
    service->viewRendered(&stranger);
    service->viewRendered(&a);
    service->viewRendered(&a);
    EXPECT_EQ(1, service->getPendingFrames());
    // A view that goes away releases the frame it owed.
    service->removeView(&b);
    EXPECT_EQ(0, service->getPendingFrames());
    service->removeView(&a);
}

// Heartbeats of a running data model, with their threads.
struct BeatCounter : Listener<RunService, Heartbeat> {
    void onEvent(RunService*, const Heartbeat&) override {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        threads.push_back(std::this_thread::get_id());
    }
    int beats() {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
    std::mutex mutex;
    int count = 0;
    std::vector<std::thread::id> threads;
};

TEST(RunThread, PacesThirtyHeartbeatsASecondAndRunsPostedCallbacksOnItself) {
    std::shared_ptr<DataModel> game = DataModel::create(true);
    BeatCounter counter;
    {
        DataModel::Lock lock(game);
        game->getRunService()->Notifier<RunService, Heartbeat>::addListener(&counter);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The clock is read outside the two counts, so the beats counted fall
    // inside the time measured.
    const auto from = std::chrono::steady_clock::now();
    const int before = counter.beats();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A loaded machine may deliver fewer, but the thread keeps going; only
    // a hang reaches the bound.
    for (int i = 0; i < 6000 && counter.beats() - before < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int beats = counter.beats() - before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    EXPECT_GE(beats, 5);
    // Paced: the beats waited a thirtieth of a second each. A beat stalled
    // by the machine is made up at once, after a few shortened waits: a
    // few beats of slack at each end.
    EXPECT_GE(seconds, (beats - 8) / 30.0);

    std::atomic<bool> ran{false};
    std::thread::id callbackThread;
    std::thread poster([&] {
        game->getRunService()->post([&] {
            callbackThread = std::this_thread::get_id();
            ran = true;
        });
    });
    poster.join();
    for (int i = 0; i < 6000 && !ran; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ran);
    {
        DataModel::Lock lock(game);
        EXPECT_EQ(counter.threads.back(), callbackThread);
        EXPECT_NE(std::this_thread::get_id(), callbackThread);
        game->getRunService()->Notifier<RunService, Heartbeat>::removeListener(&counter);
    }
    // Closing stops the run thread (a close that hung on it would never
    // return).
    DataModel::close(game, true);
}

TEST(RunThread, AViewThatNeverDrawsDelaysEachCycleByASecond) {
    std::shared_ptr<DataModel> game = DataModel::create(true);
    TestView view;
    // Requests a frame on every Heartbeat, as a changing world does.
    struct Requester : Listener<RunService, Heartbeat> {
        void onEvent(RunService* service, const Heartbeat&) override {
            service->requestFrame();
            ++count;
        }
        std::atomic<int> count{0};
    } requester;
    const auto from = std::chrono::steady_clock::now();
    {
        DataModel::Lock lock(game);
        game->getRunService()->addView(&view);
        game->getRunService()->Notifier<RunService, Heartbeat>::addListener(&requester);
    }
    // Three beats: two full waits for the frame lie between them. Only a
    // hang reaches the bound.
    for (int i = 0; i < 6000 && requester.count < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int beats = requester.count;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    EXPECT_GE(beats, 3);
    EXPECT_GE(seconds, (beats - 1) * 0.99) << beats << " beats";
    EXPECT_GE(view.invalidations, 1);
    EXPECT_GE(game->getRunService()->getFrameSyncWaitTime(), 0.99);
    {
        DataModel::Lock lock(game);
        game->getRunService()->Notifier<RunService, Heartbeat>::removeListener(&requester);
        game->getRunService()->removeView(&view);
    }
    DataModel::close(game, true);
}

TEST(RunThread, RemovingTheRunServiceStopsItsLoop) {
    std::shared_ptr<DataModel> game = DataModel::create(true);
    std::shared_ptr<Instance> service;
    {
        DataModel::Lock lock(game);
        service = shared_from(game->getRunService());
        service->setParent(nullptr);
    }
    EXPECT_TRUE(game->getRunService()->isStopRequested());
    game->getRunService()->joinRunThread();
    DataModel::close(game, true);
}

}  // namespace
