// What drives a primitive: a controller answers a value (about -1 to 1) for
// each input a face can ask for. The controllers themselves are made above
// the kernel; the kernel knows only this interface and the shared null
// controller that every primitive starts with.
#pragma once

#include <cstdint>

namespace VNT {

class Controller {
public:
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

    virtual ~Controller() = default;
    virtual float getValue(InputType input) const = 0;
    virtual ControllerType getControllerType() const = 0;
    virtual bool isActive() const = 0;
    virtual bool isUserInput() const = 0;
};

// Answers 0 for every input.
class NullController : public Controller {
public:
    // The one process-wide instance, made on first use and never deleted.
    static NullController* shared();

    float getValue(InputType input) const override { return 0.0f; }
    ControllerType getControllerType() const override { return None; }
    bool isActive() const override { return false; }
    bool isUserInput() const override { return false; }
};

}  // namespace VNT
