// Controllers drive parts and models: the keyboard, a joypad, a simple
// chasing or fleeing mind, or the player. A part's motor faces read their
// inputs from the controller bound to the part.
#pragma once

#include "V3D/Color3.h"

#include <cstdint>
#include <memory>

namespace VNT {

class Instance;

class Controller {
public:
    enum ControllerType : std::int32_t {
        None = 0,
        KeyboardRight = 1,
        KeyboardLeft = 2,
        Joypad1 = 3,
        Joypad2 = 4,
        Chase = 5,
        Flee = 6,
        Player = 7
    };

    enum InputType : std::int32_t {
        NoInput = 0,
        LeftTread = 1,
        RightTread = 2,
        Steer = 3,
        Throtle = 4,
        UpDown = 6,
        Action1 = 7,
        Action2 = 8,
        Action3 = 9,
        Action4 = 10,
        Action5 = 11,
        Constant = 12,
        Sin = 13
    };

    virtual ~Controller() = default;
    // The value of an input, about -1 to 1.
    virtual float getInputValue(InputType input) const = 0;
    virtual ControllerType getControllerType() const = 0;
    // True for the keyboard and player controllers.
    virtual bool isKeyboardDriven() const = 0;

    // NoInput, Constant and Sin need no controller.
    static bool takesControllerInput(InputType input) {
        return input != NoInput && input != Constant && input != Sin;
    }
};

// The controller that does nothing: every input is 0.
class NullController : public Controller {
public:
    // The one shared instance, made on first use.
    static const std::shared_ptr<Controller>& singleton();

    float getInputValue(InputType) const override { return 0.0f; }
    ControllerType getControllerType() const override { return None; }
    bool isKeyboardDriven() const override { return false; }
};

// The colour in which parts show the controller type that drives them.
V3D::Color3 controllerTypeColor(Controller::ControllerType type);

// The controller service of a game (characters and tools) hands out the
// controller of a type for an instance.
class IControllerService {
public:
    virtual std::shared_ptr<Controller> getController(Controller::ControllerType type, Instance* instance) = 0;

protected:
    ~IControllerService() = default;
};

}  // namespace VNT
