// The kinematic motor: a revolute link places one part's body inside the
// other's clump, and once per world step its angle moves toward the desired
// angle by at most the maximum velocity.
#pragma once

#include "physics/joints/Joint.h"

#include <memory>

namespace VNT {

class RevoluteLink;

class MotorJoint : public Joint {
public:
    MotorJoint();
    ~MotorJoint() override;

    JointType getJointType() const override { return MOTOR_JOINT; }
    bool isUiStepped() const override { return true; }
    // Equal origins and equal Z axes; rotation about the axis is free.
    bool isAligned() override;
    void uiStep(std::int32_t envStepId) override;
    // The link prepared for the current parent body.
    Link* getLink() override;

    float getCurrentAngle() const { return currentAngle; }
    void setCurrentAngle(float x);
    // Radians per world step; its absolute value is used.
    float maxVelocity = 0.0f;
    float desiredAngle = 0.0f;

private:
    std::unique_ptr<RevoluteLink> link;
    float currentAngle = 0.0f;
};

}  // namespace VNT
