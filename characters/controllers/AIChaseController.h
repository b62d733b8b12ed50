// The mind that heads for the nearest controllable object of another
// controller type, and spins in place while there is none.
#pragma once

#include "characters/controllers/AIController.h"

namespace VNT {

class AIChaseController : public AIController {
public:
    using AIController::AIController;

    ControllerType getControllerType() const override { return Chase; }
    void aiStep(float time) override;
};

}  // namespace VNT
