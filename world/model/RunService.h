// The service of a game that owns its run state (Stopped, Running, Paused),
// its game time and its run thread, which steps the game at a fixed rate
// under the data-model lock. It raises Stepped after each physics step and
// Heartbeat after every step, runs the callbacks that other threads post to
// it at the start of each Heartbeat, and keeps the run thread in step with
// the views that draw the game.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/Service.h"
#include "V3D/Stopwatch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace VNT {

class DataModel;
class IRunView;

enum RunState : std::int32_t { RS_STOPPED = 0, RS_RUNNING = 1, RS_PAUSED = 2 };

struct Heartbeat {
    float gameTime;
    float step;
};
struct Stepped {
    float gameTime;
    float step;
};
struct RunTransition {
    RunState oldState;
    RunState newState;
};

extern const char sRunService[];

class RunService : public DescribedCreatable<RunService, Instance, sRunService>,
                   public Notifier<RunService, Heartbeat>,
                   public Notifier<RunService, Stepped>,
                   public Notifier<RunService, RunTransition>,
                   public Notifier<RunService, RunState>,
                   public Service {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    using Instance::addListener;
    using Instance::removeListener;
    using Notifier<RunService, Heartbeat>::addListener;
    using Notifier<RunService, Stepped>::addListener;
    using Notifier<RunService, RunTransition>::addListener;
    using Notifier<RunService, RunState>::addListener;
    using Notifier<RunService, Heartbeat>::removeListener;
    using Notifier<RunService, Stepped>::removeListener;
    using Notifier<RunService, RunTransition>::removeListener;
    using Notifier<RunService, RunState>::removeListener;

    RunService();
    ~RunService() override;

    RunState getRunState() const { return runState; }
    // The only way the run state changes: Running from Stopped or Paused,
    // Paused from Running, Stopped from anything (resetting the game time
    // first, also when already stopped). An allowed change announces the new
    // state, then the transition.
    void setRunState(RunState state);

    double getGameTime() const { return gameTime; }
    float getFixedStep() const { return fixedStep; }
    double getStepTime() const { return stepTime; }
    double getFrameSyncWaitTime() const { return frameSyncWaitTime; }
    double getUiTime() const { return uiTime; }
    // Duration of the last whole cycle of the run loop.
    double getLoopTime() const { return loopTime; }
    // Input routing of the current cycle adds its time here.
    void addUiTime(double seconds);
    // 100 x max(0, 1 - (ui + frame sync + step time) / fixed step).
    double getIdlePercent() const;
    // Cycles per second of the run loop, as shown.
    double getShownRate() const;

    // The run thread "vnt_runProc" of the parent data model.
    void startRunThread();
    void stopRunThread();
    void joinRunThread();
    bool isStopRequested() const { return stopRequested; }

    // Frame synchronisation with the views that draw the game.
    void addView(IRunView* view);
    void removeView(IRunView* view);
    // Every view is asked to draw, unless frames are still pending.
    void requestFrame();
    void viewRendered(IRunView* view);
    int getPendingFrames() const;

    // Any thread: the callback runs on the run thread at the start of the
    // next Heartbeat.
    void post(std::function<void()> callback);

    // Called by the data model's step.
    void stepped(float dt);
    void heartbeat(float dt);

    // Taken out of its game, the run loop stops at its next check.
    void onAncestorChanged(const AncestorChanged& event) override;

private:
    void runLoop(const std::shared_ptr<DataModel>& dataModel);
    void stepDataModel(const std::shared_ptr<DataModel>& dataModel);
    bool waitForFrameSync();
    void timedWait(double seconds);
    void notifyWaitTime(double slack);
    void runPostedCallbacks();

    RunState runState = RS_STOPPED;
    double gameTime = 0.0;
    const float fixedStep = 1.0f / 30.0f;
    std::atomic<double> stepTime{0.0};
    std::atomic<double> frameSyncWaitTime{0.0};
    std::atomic<double> uiTime{0.0};
    std::atomic<double> uiTimeAccumulator{0.0};
    V3D::Stopwatch loopStopwatch;
    std::atomic<double> shownRate{0.0};
    std::atomic<double> loopTime{0.0};
    std::mutex loopMutex;
    std::atomic<bool> stopRequested{false};
    std::condition_variable_any frameSyncCondition;
    std::condition_variable wakeCondition;
    std::unique_ptr<std::thread> runThread;
    mutable std::recursive_mutex viewMutex;
    std::map<IRunView*, bool> views;
    int pendingFrames = 0;
    std::mutex queueMutex;
    std::deque<std::function<void()>> postedCallbacks;
};

}  // namespace VNT
