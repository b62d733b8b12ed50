// The base of the states that keep the character upright: a damped spring
// torque that turns the torso's up vector toward +Y.
#pragma once

#include "characters/states/HumanoidState.h"

namespace VNT {
namespace HUMAN {

class Balancing : public HumanoidState {
public:
    void kernelStep(float dt) override { applyBalanceTorque(); }

protected:
    Balancing(Humanoid* humanoid, float kP, float kD) : HumanoidState(humanoid), kP(kP), kD(kD) {}
    void applyBalanceTorque();

    float kP;
    float kD;
};

}  // namespace HUMAN
}  // namespace VNT
