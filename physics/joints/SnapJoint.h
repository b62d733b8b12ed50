// A rigid joint made between a Studs face and an Inlet face.
#pragma once

#include "physics/joints/RigidJoint.h"

namespace VNT {

class SnapJoint : public RigidJoint {
public:
    using RigidJoint::RigidJoint;
    JointType getJointType() const override { return SNAP_JOINT; }
};

}  // namespace VNT
