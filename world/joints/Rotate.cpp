/*
 * Gives the physics hinge its instance class; either constructor passes one joint to the base, new
 * or supplied.
 */
#include "world/joints/Rotate.h"

namespace VNT {

const char sRotate[] = "Rotate";

void Rotate::registerClass() {
    classDescriptor();
    creator();
}

Rotate::Rotate() : DescribedCreatable<Rotate, JointInstance, sRotate>(new RotateJoint()) {}

Rotate::Rotate(RotateJoint* joint) : DescribedCreatable<Rotate, JointInstance, sRotate>(joint) {}

}  // namespace VNT
