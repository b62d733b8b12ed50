// The short state after a fall has found a floor again.
#pragma once

#include "characters/states/RunningBase.h"

namespace VNT {
namespace HUMAN {

class LandedState : public RunningBase {
public:
    explicit LandedState(Humanoid* humanoid) : RunningBase(humanoid) { timer = 0.45f; }
    const char* getName() const override { return "Landed"; }
    StateType getStateType() const override { return Landed; }
};

}  // namespace HUMAN
}  // namespace VNT
