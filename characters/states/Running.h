// The state of walking on a floor. After 0.25 s without contact on torso
// and head it gives way to the kinematic walk.
#pragma once

#include "characters/states/RunningBase.h"

namespace VNT {
namespace HUMAN {

class RunningState : public RunningBase {
public:
    explicit RunningState(Humanoid* humanoid) : RunningBase(humanoid) { timer = 0.25f; }
    const char* getName() const override { return "Running"; }
    StateType getStateType() const override { return Running; }
    void step(float dt, Controller* controller) override;
};

}  // namespace HUMAN
}  // namespace VNT
