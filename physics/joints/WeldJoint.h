// A rigid joint made between two faces of which one is Weld.
#pragma once

#include "physics/joints/RigidJoint.h"

namespace VNT {

class WeldJoint : public RigidJoint {
public:
    using RigidJoint::RigidJoint;
    JointType getJointType() const override { return WELD_JOINT; }
};

}  // namespace VNT
