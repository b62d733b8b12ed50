// The kinematic walk.
#pragma once

#include "characters/states/MovingNoPhysicsBase.h"

namespace VNT {
namespace HUMAN {

// Supplies only the name and type of this walk; stepping, collision answers and the hold on the
// torso come unchanged from MovingNoPhysicsBase.
class RunningNoPhysicsState : public MovingNoPhysicsBase {
public:
    explicit RunningNoPhysicsState(Humanoid* humanoid);
    const char* getName() const override { return "RunningNoPhysics"; }
    StateType getStateType() const override { return RunningNoPhysics; }
};

}  // namespace HUMAN
}  // namespace VNT
