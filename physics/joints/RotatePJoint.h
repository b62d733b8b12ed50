// The stepping motor: the motor value is a target angle the torque
// connector's setpoint reaches within one kernel step.
#pragma once

#include "physics/joints/DynamicRotateJoint.h"

namespace VNT {

class RotatePJoint : public DynamicRotateJoint {
public:
    using DynamicRotateJoint::DynamicRotateJoint;
    JointType getJointType() const override { return ROTATE_P_JOINT; }
    void assemblyStep() override;
};

}  // namespace VNT
