/*
 * Holds one pending callback and polls it on Heartbeats: schedule() arms it, onEvent() runs it
 * once it is due, and detach() ends the subscription.
 */
#include "network/players/IdleTimer.h"

#include "V3D/System.h"

namespace VNT {
namespace Network {

IdleTimer::~IdleTimer() { detach(); }

void IdleTimer::detach() {
    if (run && !runRef.expired())
        run->Notifier<RunService, Heartbeat>::removeListener(this);
    run = nullptr;
    runRef.reset();
}

void IdleTimer::schedule(RunService* service, double dueTime, std::function<void()> pass) {
    if (service != run || runRef.expired()) {
        detach();
        run = service;
        runRef = shared_from(service);
        run->Notifier<RunService, Heartbeat>::addListener(this);
    }
    due = dueTime;
    callback = std::move(pass);
}

void IdleTimer::onEvent(RunService*, const Heartbeat&) {
    if (!callback || V3D::System::getLocalTime() < due)
        return;
    // The callback may schedule the next pass.
    std::function<void()> pass = std::move(callback);
    // Cleared before the call: a moved-from std::function has an unspecified state, and clearing
    // afterwards would wipe a pass that the callback has just scheduled.
    callback = nullptr;
    pass();
}

}  // namespace Network
}  // namespace VNT
