// The common base of the surface motors: once per world step the motor face's
// input becomes the motor value that the subclass turns into a setpoint of the
// torque connector in every kernel step.
#pragma once

#include "physics/joints/RotateJoint.h"

namespace VNT {

class DynamicRotateJoint : public RotateJoint {
public:
    using RotateJoint::RotateJoint;

    bool isAssemblyStepped() const override { return true; }
    bool isUiStepped() const override { return true; }
    void uiStep(std::int32_t envStepId) override;
    // The motor face's input at simulated time envStepId / 30 s.
    float getMotorInput(std::int32_t envStepId) const;

    float getMotorValue() const { return motorValue; }

protected:
    float motorValue = 0.0f;
};

}  // namespace VNT
