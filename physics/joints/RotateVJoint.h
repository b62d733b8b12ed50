// The velocity motor of a Motor face: the motor value is a speed in radians
// per world step (1/30 s) that advances the torque connector's setpoint.
#pragma once

#include "physics/joints/DynamicRotateJoint.h"

namespace VNT {

class RotateVJoint : public DynamicRotateJoint {
public:
    using DynamicRotateJoint::DynamicRotateJoint;
    JointType getJointType() const override { return ROTATE_V_JOINT; }
    void assemblyStep() override;
};

}  // namespace VNT
