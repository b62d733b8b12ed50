// The keyboard controller of the left hand: W, S, A and D drive the treads
// and right Shift "UpDown". One is shared by every instance of a game that
// asks for it.
#pragma once

#include "characters/controllers/HardwareController.h"

namespace VNT {

class KeyboardSecondaryController : public HardwareController {
public:
    using HardwareController::HardwareController;

    float getValue(InputType input) const override;
    ControllerType getControllerType() const override { return KeyboardLeft; }
};

}  // namespace VNT
