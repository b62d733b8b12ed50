// The base of Jumping: no balance torque while in the air on purpose.
#pragma once

#include "characters/states/Balancing.h"

namespace VNT {
namespace HUMAN {

class FlyingState : public Balancing {
public:
    explicit FlyingState(Humanoid* humanoid) : Balancing(humanoid, 300.0f, 50.0f) {}
    const char* getName() const override { return "Flying"; }
    StateType getStateType() const override { return Flying; }
    void kernelStep(float dt) override {}
};

}  // namespace HUMAN
}  // namespace VNT
