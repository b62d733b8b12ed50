// The base of the keyboard controllers: they read the keys of the user
// input that their controller service holds, when asked for a value.
#pragma once

#include "physics/Controller.h"

namespace VNT {

class ControllerService;
class IUserInput;

class HardwareController : public Controller {
public:
    explicit HardwareController(ControllerService* service) : service(service) {}

    bool isActive() const override { return true; }
    bool isUserInput() const override { return true; }

    // The service is going away: from now on every value is 0.
    void detachService() { service = nullptr; }

protected:
    // The service's user input; null without a service or without input.
    IUserInput* getUserInput() const;
    // "LeftTread", "RightTread", "Steer" and "Throtle" from the forward,
    // back, left and right keys; 0 for those while an Alt or Ctrl key is
    // held, and 0 for every other input.
    static float treadValue(IUserInput& input, InputType type, int forward, int back, int left, int right);

private:
    ControllerService* service;
};

}  // namespace VNT
