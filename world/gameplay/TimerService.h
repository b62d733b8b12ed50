// Runs engine callbacks after a delay, on the run thread at Heartbeat. A
// flag copies itself a while after it enters the world, the debris service
// removes items whose lifetime is over, and a player's idle check re-arms
// itself through it. Scripts do not see it: it has no reflected members.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "world/model/RunService.h"

#include <functional>
#include <list>
#include <memory>

namespace VNT {

extern const char sTimerService[];

class TimerService : public DescribedCreatable<TimerService, Instance, sTimerService>,
                     public Listener<RunService, Heartbeat> {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    // The clock of due times, in seconds; the system's local time unless
    // replaced (tests drive time themselves).
    typedef double (*Clock)();
    static void setClock(Clock clock);
    static double now();

    TimerService();
    ~TimerService() override;

    // Runs the callback on the first Heartbeat at or after now + seconds.
    // Entries due at the same time run in the order they were added. There
    // is no cancelling: a callback that should not run any more checks for
    // itself.
    void delay(std::function<void()> callback, double seconds);

    std::size_t pendingCount() const { return timers.size(); }

    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    // Runs every entry due at the time read on entry. A failing callback is
    // reported as a warning and removed; the others still run.
    void onEvent(RunService* source, const Heartbeat& event) override;

private:
    struct Entry {
        double due;
        std::function<void()> callback;
    };

    std::shared_ptr<RunService> runService;
    std::list<Entry> timers;  // sorted by due time
};

}  // namespace VNT
