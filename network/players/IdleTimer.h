// Runs one callback a given number of seconds later, on the first Heartbeat
// of the game's RunService at or after that time. Used for the idle check of
// a player; a newer request replaces a pending one. Removing the timer, or
// the RunService going away, drops the pending callback.
#pragma once

#include "core/Notifier.h"
#include "world/model/RunService.h"

#include <functional>
#include <memory>

namespace VNT {
namespace Network {

class IdleTimer final : public Listener<RunService, Heartbeat> {
public:
    IdleTimer() = default;
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;
    ~IdleTimer();

    void schedule(RunService* run, double due, std::function<void()> callback);
    void onEvent(RunService* source, const Heartbeat& event) override;

private:
    void detach();

    std::weak_ptr<Instance> runRef;
    RunService* run = nullptr;
    double due = 0;
    std::function<void()> callback;
};

}  // namespace Network
}  // namespace VNT
