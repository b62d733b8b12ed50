// Death: the character's joints break and the body falls apart.
#pragma once

#include "characters/states/HumanoidState.h"

namespace VNT {
namespace HUMAN {

class DeadState : public HumanoidState {
public:
    explicit DeadState(Humanoid* humanoid);
    const char* getName() const override { return "Dead"; }
    StateType getStateType() const override { return Dead; }
};

}  // namespace HUMAN
}  // namespace VNT
