// A rigid joint of a part whose Studs face sits in another's Inlet.
#pragma once

#include "core/DescribedCreatable.h"
#include "physics/joints/SnapJoint.h"
#include "world/joints/JointInstance.h"

namespace VNT {

extern const char sSnap[];

class Snap : public DescribedCreatable<Snap, JointInstance, sSnap> {
public:
    static void registerClass();

    Snap();
    // Wraps a joint the world made.
    explicit Snap(SnapJoint* joint);
};

}  // namespace VNT
