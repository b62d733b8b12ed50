/*
 * Pairs a RotateVJoint with an instance class, starting from a fresh joint or from one handed in.
 */
#include "world/joints/RotateV.h"

namespace VNT {

const char sRotateV[] = "RotateV";

void RotateV::registerClass() {
    classDescriptor();
    creator();
}

RotateV::RotateV() : DescribedCreatable<RotateV, JointInstance, sRotateV>(new RotateVJoint()) {}

RotateV::RotateV(RotateVJoint* joint) : DescribedCreatable<RotateV, JointInstance, sRotateV>(joint) {}

}  // namespace VNT
