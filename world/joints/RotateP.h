// A stepping motor driven by the motor face's input.
#pragma once

#include "core/DescribedCreatable.h"
#include "physics/joints/RotatePJoint.h"
#include "world/joints/JointInstance.h"

namespace VNT {

extern const char sRotateP[];

class RotateP : public DescribedCreatable<RotateP, JointInstance, sRotateP> {
public:
    static void registerClass();

    RotateP();
    // Wraps a joint the world made.
    explicit RotateP(RotatePJoint* joint);
};

}  // namespace VNT
