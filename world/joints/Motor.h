// The kinematic motor: turns Part1 about the joint axis toward
// "DesiredAngle" by at most "MaxVelocity" radians per world step.
#pragma once

#include "core/DescribedCreatable.h"
#include "physics/joints/MotorJoint.h"
#include "world/joints/JointInstance.h"

namespace VNT {

extern const char sMotor[];

class Motor : public DescribedCreatable<Motor, JointInstance, sMotor> {
public:
    static void registerClass();

    Motor();

    float getMaxVelocity() const { return motorJoint()->maxVelocity; }
    void setMaxVelocity(float value);
    float getDesiredAngle() const { return motorJoint()->desiredAngle; }
    // Changes of less than two degrees (scaled by the angle's magnitude)
    // are ignored.
    void setDesiredAngle(float value);
    float getCurrentAngle() const { return motorJoint()->getCurrentAngle(); }
    void setCurrentAngle(float value);

private:
    MotorJoint* motorJoint() const { return static_cast<MotorJoint*>(joint.get()); }
};

}  // namespace VNT
