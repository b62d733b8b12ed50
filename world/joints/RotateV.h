// A velocity motor driven by the motor face's input.
#pragma once

#include "core/DescribedCreatable.h"
#include "physics/joints/RotateVJoint.h"
#include "world/joints/JointInstance.h"

namespace VNT {

extern const char sRotateV[];

class RotateV : public DescribedCreatable<RotateV, JointInstance, sRotateV> {
public:
    static void registerClass();

    RotateV();
    // Wraps a joint the world made.
    explicit RotateV(RotateVJoint* joint);
};

}  // namespace VNT
