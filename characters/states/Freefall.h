// Falling: balance, yaw damping toward the steering input and some air
// control. Head and Torso lose their friction while it lasts, so a falling
// character slides along walls.
#pragma once

#include "characters/states/Balancing.h"
#include "V3D/Vector3.h"

namespace VNT {
namespace HUMAN {

class FreefallState : public Balancing {
public:
    explicit FreefallState(Humanoid* humanoid);
    ~FreefallState() override;
    const char* getName() const override { return "Freefall"; }
    StateType getStateType() const override { return Freefall; }
    bool armsCollide() const override { return false; }
    bool legsCollide() const override { return false; }
    void step(float dt, Controller* controller) override;
    void kernelStep(float dt) override;

private:
    float targetYawRate = 0.0f;
    float savedTorsoFriction = 0.0f;
    float savedHeadFriction = 0.0f;
    V3D::Vector3 desiredVelocity;
};

}  // namespace HUMAN
}  // namespace VNT
