/*
 * Pairs a RotatePJoint with an instance class: the default constructor allocates the joint, the
 * other takes an existing one.
 */
#include "world/joints/RotateP.h"

namespace VNT {

const char sRotateP[] = "RotateP";

void RotateP::registerClass() {
    classDescriptor();
    creator();
}

RotateP::RotateP() : DescribedCreatable<RotateP, JointInstance, sRotateP>(new RotatePJoint()) {}

RotateP::RotateP(RotatePJoint* joint) : DescribedCreatable<RotateP, JointInstance, sRotateP>(joint) {}

}  // namespace VNT
