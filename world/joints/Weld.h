// A rigid joint made at a Weld face.
#pragma once

#include "core/DescribedCreatable.h"
#include "physics/joints/WeldJoint.h"
#include "world/joints/JointInstance.h"

namespace VNT {

extern const char sWeld[];

class Weld : public DescribedCreatable<Weld, JointInstance, sWeld> {
public:
    static void registerClass();

    Weld();
    // Wraps a joint the world made.
    explicit Weld(WeldJoint* joint);
};

}  // namespace VNT
