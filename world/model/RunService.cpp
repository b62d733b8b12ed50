/*
 * Drives a game from one thread: each cycle steps the data model under its lock, waits for the
 * views to finish drawing, then sleeps off the time left. The timing figures are atomics, so other
 * threads can read them while the loop writes. Three mutexes divide the rest: one for the stop
 * signal, one for the views and their pending frames, one for the posted callbacks. Stopping only
 * raises a flag that the loop checks between phases, so a caller that needs the thread gone must
 * stop first and then join.
 */
#include "world/model/RunService.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "core/worker_thread.h"
#include "platform/win/Threads.h"
#include "V3D/System.h"
#include "world/interfaces/IRunView.h"
#include "world/model/DataModel.h"

#include <algorithm>
#include <chrono>

namespace VNT {

const char sRunService[] = "RunService";

namespace {

using namespace Reflection;

// Null until registerClass runs; stepped and heartbeat dereference these without a check, so
// registration must come first.
const SignalDesc<RunService, void(float, float)>* eventStepped = nullptr;
const SignalDesc<RunService, void(float)>* eventHeartbeat = nullptr;

std::chrono::duration<double> seconds(double s) { return std::chrono::duration<double>(s); }

}  // namespace

void RunService::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    eventStepped = &signal<RunService, void(float, float)>("Stepped", {"time", "step"});
    eventHeartbeat = &signal<RunService, void(float)>("Heartbeat", {"interval"});
    function<RunService, void()>([](RunService* s) { s->setRunState(RS_RUNNING); }, "Run", {}, 1);
    function<RunService, void()>([](RunService* s) { s->setRunState(RS_PAUSED); }, "Pause", {}, 1);
    function<RunService, void()>([](RunService* s) { s->setRunState(RS_STOPPED); }, "Reset", {}, 1);
}

RunService::RunService() : DescribedCreatable("Run Service") { loopStopwatch.tick(); }

RunService::~RunService() {
    // The thread keeps this service alive while it runs, so a thread object
    // left here has ended or is this very thread.
    if (runThread && runThread->joinable())
        runThread->detach();
    postedCallbacks.clear();
}

// The state is stored before anyone is told, so a listener that asks for it already sees the new
// one; the old value is kept aside for the transition.
void RunService::setRunState(RunState requested) {
    if (requested == RS_STOPPED)
        gameTime = 0.0;
    bool allowed = false;
    switch (requested) {
    case RS_RUNNING: allowed = runState == RS_STOPPED || runState == RS_PAUSED; break;
    case RS_PAUSED: allowed = runState == RS_RUNNING; break;
    case RS_STOPPED: allowed = true; break;
    }
    if (!allowed || requested == runState)
        return;
    const RunState old = runState;
    runState = requested;
    Notifier<RunService, RunState>::notify(requested);
    Notifier<RunService, RunTransition>::notify(RunTransition{old, requested});
}

// A failed exchange reloads the current total and the addition is tried again, so time added by
// several threads, or while the loop empties the total, is not lost.
void RunService::addUiTime(double seconds) {
    double current = uiTimeAccumulator.load();
    while (!uiTimeAccumulator.compare_exchange_weak(current, current + seconds)) {
    }
}

// With 2 ms of input, no frame wait and an 8 ms step, 10 of about 33.3 ms are used and the answer
// is about 70. Overlong cycles give 0, not a negative number.
double RunService::getIdlePercent() const {
    return 100.0 * std::max(0.0, 1.0 - (uiTime + frameSyncWaitTime + stepTime) / fixedStep);
}

double RunService::getShownRate() const { return shownRate; }

// Throws unless the parent is a data model. The thread's function holds shared pointers to both
// objects, so neither is destroyed while the loop runs.
void RunService::startRunThread() {
    std::shared_ptr<DataModel> dataModel = std::dynamic_pointer_cast<DataModel>(shared_from(getParent()));
    if (!dataModel)
        throw std::runtime_error("The run service has no data model");
    std::shared_ptr<RunService> self = std::static_pointer_cast<RunService>(shared_from(this));
    auto body = [self, dataModel]() { self->runLoop(dataModel); };
    auto thread = std::make_unique<std::thread>(
        worker_thread::wrapThreadFunction(body, "vnt_runProc", win::THREAD_PRIORITY_NORMAL));
    // Destroying a joinable std::thread ends the process, so an earlier thread is detached before
    // its object is replaced.
    if (runThread && runThread->joinable())
        runThread->detach();
    runThread = std::move(thread);
}

void RunService::stopRunThread() {
    {
        // Setting the flag under the mutex that timedWait holds keeps the wake-up from falling
        // between its test of the flag and its sleep.
        std::lock_guard<std::mutex> lock(loopMutex);
        stopRequested = true;
    }
    wakeCondition.notify_all();
}

void RunService::joinRunThread() {
    // A thread cannot join itself, so a call from the run thread returns at once.
    if (runThread && runThread->joinable() && runThread->get_id() != std::this_thread::get_id())
        runThread->join();
}

void RunService::runLoop(const std::shared_ptr<DataModel>& dataModel) {
    const double period = fixedStep;
    double slack = 0.0;
    double target = V3D::System::getTick();
    for (;;) {
        // The target advances by one period but never falls behind the present, so a long stall is
        // not followed by a burst of catch-up cycles. With a period of 33 ms, an old target of 100
        // and a clock at 500, it becomes max(100, 467) + 33 = 500.
        if (DebugSettings::fpsThrottle())
            target = std::max(target, V3D::System::getTick() - period) + period;
        else
            target = V3D::System::getTick();
        if (stopRequested)
            return;
        stepDataModel(dataModel);
        if (stopRequested)
            return;
        waitForFrameSync();
        if (stopRequested)
            return;
        // Averaging in the previous slack smooths jitter: 20 ms left now and 10 ms before give a
        // sleep of 15 ms. A negative slack means the loop is late; it skips the sleep but still
        // carries into the next cycle.
        slack = (target - V3D::System::getTick() + slack) * 0.5;
        notifyWaitTime(slack);
        if (slack > 0.0)
            timedWait(slack);
        if (stopRequested)
            return;
        loopStopwatch.tock();
        loopStopwatch.tick();
        shownRate = loopStopwatch.shownRate();
        loopTime = loopStopwatch.lastDuration();
        uiTime = uiTimeAccumulator.exchange(0.0);
    }
}

void RunService::stepDataModel(const std::shared_ptr<DataModel>& dataModel) {
    // The clock starts before the lock is taken, so the step time includes waiting for other
    // holders of the data model.
    const double t0 = V3D::System::getTick();
    DataModel::Lock lock(dataModel);
    dataModel->step(fixedStep);
    stepTime = V3D::System::getTick() - t0;
}

bool RunService::waitForFrameSync() {
    const double t0 = V3D::System::getTick();
    bool result = true;
    {
        std::unique_lock<std::recursive_mutex> lock(viewMutex);
        // The wait releases the view mutex so that views can report, and gives up after one second
        // so that a view that does not draw cannot halt the game.
        if (pendingFrames != 0)
            result = frameSyncCondition.wait_for(lock, seconds(1.0)) == std::cv_status::no_timeout;
    }
    frameSyncWaitTime = V3D::System::getTick() - t0;
    return result;
}

void RunService::timedWait(double s) {
    s = std::max(s, 0.0);
    std::unique_lock<std::mutex> lock(loopMutex);
    wakeCondition.wait_for(lock, seconds(s), [this] { return stopRequested.load(); });
}

void RunService::notifyWaitTime(double slack) {
    std::lock_guard<std::recursive_mutex> lock(viewMutex);
    for (auto& entry : views)
        entry.first->setFrameTimeError(slack);
}

void RunService::addView(IRunView* view) {
    std::lock_guard<std::recursive_mutex> lock(viewMutex);
    // True means the view owes no frame; one added while frames are pending joins at the next
    // request.
    views[view] = true;
}

void RunService::removeView(IRunView* view) {
    std::lock_guard<std::recursive_mutex> lock(viewMutex);
    // A frame the view still owes is settled before it is erased, or the pending count could not
    // return to zero. The nested call needs the mutex to be recursive.
    viewRendered(view);
    views.erase(view);
}

void RunService::requestFrame() {
    std::lock_guard<std::recursive_mutex> lock(viewMutex);
    if (pendingFrames != 0)
        return;
    pendingFrames = static_cast<int>(views.size());
    if (pendingFrames > 0) {
        for (auto& entry : views) {
            entry.first->invalidate();
            entry.second = false;
        }
        frameSyncCondition.notify_all();
    }
}

void RunService::viewRendered(IRunView* view) {
    std::lock_guard<std::recursive_mutex> lock(viewMutex);
    if (pendingFrames == 0)
        return;
    auto it = views.find(view);
    // Only a view's first report per request counts. With two views pending, one drawing twice
    // leaves 1, and the other then brings it to 0 and wakes the loop.
    if (it != views.end() && !it->second) {
        --pendingFrames;
        it->second = true;
    }
    if (pendingFrames == 0)
        frameSyncCondition.notify_all();
}

int RunService::getPendingFrames() const {
    std::lock_guard<std::recursive_mutex> lock(viewMutex);
    return pendingFrames;
}

void RunService::post(std::function<void()> callback) {
    std::lock_guard<std::mutex> lock(queueMutex);
    postedCallbacks.push_back(std::move(callback));
}

void RunService::runPostedCallbacks() {
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (postedCallbacks.empty())
                return;
            // The callback is moved out and run with the mutex released, so it may itself post;
            // what it posts runs in this same pass.
            callback = std::move(postedCallbacks.front());
            postedCallbacks.pop_front();
        }
        try {
            callback();
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
        }
    }
}

void RunService::stepped(float dt) {
    // Time advances first, so listeners receive the time at the end of the step.
    gameTime += dt;
    Notifier<RunService, Stepped>::notify(Stepped{static_cast<float>(gameTime), dt});
    eventStepped->raise(this, static_cast<float>(gameTime), dt);
}

void RunService::heartbeat(float dt) {
    runPostedCallbacks();
    Notifier<RunService, Heartbeat>::notify(Heartbeat{static_cast<float>(gameTime), dt});
    eventHeartbeat->raise(this, dt);
}

void RunService::onAncestorChanged(const AncestorChanged& event) {
    if (getParent())
        return;
    stopRunThread();
}

}  // namespace VNT
