// Glue that breaks under load.
#pragma once

#include "core/DescribedCreatable.h"
#include "physics/joints/GlueJoint.h"
#include "world/joints/JointInstance.h"

namespace VNT {

extern const char sGlue[];

class Glue : public DescribedCreatable<Glue, JointInstance, sGlue> {
public:
    static void registerClass();

    Glue();
    // Wraps a joint the world made.
    explicit Glue(GlueJoint* joint);
};

}  // namespace VNT
