// The mind that heads away from the nearest controllable object of another
// controller type, and keeps its last values while there is none.
#pragma once

#include "characters/controllers/AIController.h"

namespace VNT {

class AIFleeController : public AIController {
public:
    using AIController::AIController;

    ControllerType getControllerType() const override { return Flee; }
    void aiStep(float time) override;
};

}  // namespace VNT
