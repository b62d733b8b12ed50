// The jump: pushes the character up off its floor until it rises at 50
// studs per second, for at most 0.5 s.
#pragma once

#include "characters/states/Flying.h"

namespace VNT {
namespace HUMAN {

class JumpingState : public FlyingState {
public:
    explicit JumpingState(Humanoid* humanoid);
    ~JumpingState() override;
    const char* getName() const override { return "Jumping"; }
    StateType getStateType() const override { return Jumping; }
    bool armsCollide() const override { return false; }
    bool legsCollide() const override { return false; }
    void kernelStep(float dt) override;
};

}  // namespace HUMAN
}  // namespace VNT
