// The base of the controllers that act on their own on every Heartbeat of
// the controlled instance's game: the AI and player controllers. It drives
// one positioned instance, which it holds weakly: once that instance is
// gone the controller does nothing.
#pragma once

#include "core/Notifier.h"
#include "physics/Controller.h"
#include "world/model/RunService.h"

#include <memory>

namespace VNT {

class Instance;
class PVInstance;

class SteppingController : public Controller,
                           public Listener<RunService, Heartbeat>,
                           public std::enable_shared_from_this<SteppingController> {
public:
    // Listens to the Heartbeat of the controlled instance's game (its run
    // service made when missing); an instance in no game is never stepped.
    explicit SteppingController(Instance* instance);
    ~SteppingController() override;

    SteppingController(const SteppingController&) = delete;
    SteppingController& operator=(const SteppingController&) = delete;

    float getValue(InputType input) const override { return 0.0f; }

    void onEvent(RunService* source, const Heartbeat& event) override;

    // The controlled instance, or null once it is gone.
    std::shared_ptr<PVInstance> getControlled() const { return controlled.lock(); }

protected:
    // One Heartbeat: the game time and the step, in seconds.
    virtual void onHeartbeat(float time, float step) = 0;

private:
    // Held weakly: a callback waiting in the run service's queue may hold
    // the controlled instance, which holds this controller, and a strong
    // reference here would close that circle and keep the game's run
    // service and the instance alive after the game closes.
    std::weak_ptr<RunService> runService;
    std::weak_ptr<PVInstance> controlled;
};

}  // namespace VNT
