// Walking against something climbable: part of the walk goes upward.
#pragma once

#include "characters/states/RunningBase.h"

namespace VNT {
namespace HUMAN {

class ClimbingState : public RunningBase {
public:
    explicit ClimbingState(Humanoid* humanoid) : RunningBase(humanoid) {}
    const char* getName() const override { return "Climbing"; }
    StateType getStateType() const override { return Climbing; }
    void step(float dt, Controller* controller) override;
};

}  // namespace HUMAN
}  // namespace VNT
