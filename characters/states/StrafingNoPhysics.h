// The kinematic walk while strafing: the character turns only by its
// rotational velocity, not toward the walk.
#pragma once

#include "characters/states/MovingNoPhysicsBase.h"

namespace VNT {
namespace HUMAN {

class StrafingNoPhysicsState : public MovingNoPhysicsBase {
public:
    explicit StrafingNoPhysicsState(Humanoid* humanoid);
    ~StrafingNoPhysicsState() override;
    const char* getName() const override { return "StrafingNoPhysics"; }
    StateType getStateType() const override { return StrafingNoPhysics; }
};

}  // namespace HUMAN
}  // namespace VNT
