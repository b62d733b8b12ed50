// The controller of the local player's character: on every Heartbeat it
// turns the arrow keys, W, A, S, D and space into the humanoid's walk
// direction, strafing, sitting and jumping, relative to the camera. The
// arrows also pan the camera.
#pragma once

#include "characters/controllers/SteppingController.h"

#include <memory>

namespace VNT {

class ControllerService;

class PlayerController : public SteppingController {
public:
    // Radians per second that a held left or right arrow pans the camera.
    static constexpr float panRate = 1.8f;

    PlayerController(Instance* controlled, const std::shared_ptr<ControllerService>& service);

    ControllerType getControllerType() const override { return Player; }
    bool isActive() const override { return true; }
    bool isUserInput() const override { return true; }

private:
    void onHeartbeat(float time, float step) override;

    std::weak_ptr<ControllerService> service;
};

}  // namespace VNT
