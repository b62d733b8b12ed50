// The keyboard controller of the right hand: U, J, H and K drive the
// treads, space "UpDown" and the keys 1 to 4 the actions. One is shared by
// every instance of a game that asks for it.
#pragma once

#include "characters/controllers/HardwareController.h"

namespace VNT {

class KeyboardPrimaryController : public HardwareController {
public:
    using HardwareController::HardwareController;

    float getValue(InputType input) const override;
    ControllerType getControllerType() const override { return KeyboardRight; }
};

}  // namespace VNT
