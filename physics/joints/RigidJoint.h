// A joint that makes its two primitives members of one rigid clump.
#pragma once

#include "physics/joints/Joint.h"

namespace VNT {

class RigidJoint : public Joint {
public:
    using Joint::Joint;

    bool isAligned() override;
    V3D::CoordinateFrame alignedFrame(Primitive* p, Primitive* other) override;
};

}  // namespace VNT
