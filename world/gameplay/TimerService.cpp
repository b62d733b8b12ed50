/*
 * Keeps callbacks in a list sorted by due time and runs those that are due at each Heartbeat. An
 * entry is stamped and filled in by delay, and onEvent takes entries from the front. Heartbeats
 * arrive only while the service is attached to a run service; until then entries wait in the list.
 */
#include "world/gameplay/TimerService.h"

#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "V3D/System.h"

#include <atomic>
#include <exception>

namespace VNT {

const char sTimerService[] = "Timer";

namespace {

std::atomic<TimerService::Clock> clockFunction{&V3D::System::getLocalTime};

}  // namespace

void TimerService::registerClass() {
    classDescriptor();
    creator();
}

// Null restores the default clock, so now() has a function to call.
void TimerService::setClock(Clock clock) { clockFunction = clock ? clock : &V3D::System::getLocalTime; }

double TimerService::now() { return clockFunction.load()(); }

TimerService::TimerService() = default;

TimerService::~TimerService() {
    if (runService)
        runService->removeListener(static_cast<Listener<RunService, Heartbeat>*>(this));
}

void TimerService::delay(std::function<void()> callback, double seconds) {
    Entry entry{now() + seconds, std::move(callback)};
    auto it = timers.begin();
    // Stops at the first strictly later entry: among 1, 2, 2, 5 a new 2 goes just before the 5.
    while (it != timers.end() && !(it->due > entry.due))
        ++it;
    timers.insert(it, std::move(entry));
}

void TimerService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    // Leaves the old run service first, so its Heartbeats no longer reach this object after a
    // move.
    if (runService)
        runService->removeListener(static_cast<Listener<RunService, Heartbeat>*>(this));
    runService.reset();
    if (newProvider)
        if (RunService* service = newProvider->create<RunService>())
            runService = std::static_pointer_cast<RunService>(shared_from(service));
    if (runService)
        runService->addListener(static_cast<Listener<RunService, Heartbeat>*>(this));
}

void TimerService::onEvent(RunService*, const Heartbeat&) {
    // A callback may drop the last outside reference to this service.
    std::shared_ptr<Instance> self = shared_from(this);
    // Read once, so a callback that re-arms itself with a positive delay waits for a later
    // Heartbeat unless the clock goes back.
    const double time = now();
    while (!timers.empty() && timers.front().due <= time) {
        // Taken out before the call, because the callback may itself call delay and put a new
        // entry at the front.
        std::function<void()> callback = std::move(timers.front().callback);
        timers.pop_front();
        try {
            if (!callback)
                throw std::bad_function_call();
            callback();
        } catch (const std::exception& e) {
            StandardOut::singleton()->printException(MessageType::Warning, e);
        } catch (...) {
            // Whatever a callback throws must not end the run thread.
            StandardOut::singleton()->print(MessageType::Warning, "A timed callback failed with an unknown error");
        }
    }
}

}  // namespace VNT
