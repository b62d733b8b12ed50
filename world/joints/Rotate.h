// A hinge about the joint axis.
#pragma once

#include "core/DescribedCreatable.h"
#include "physics/joints/RotateJoint.h"
#include "world/joints/JointInstance.h"

namespace VNT {

extern const char sRotate[];

class Rotate : public DescribedCreatable<Rotate, JointInstance, sRotate> {
public:
    static void registerClass();

    Rotate();
    // Wraps a joint the world made.
    explicit Rotate(RotateJoint* joint);
};

}  // namespace VNT
