/*
 * Pairs a SnapJoint with an instance class; both constructors also set the name, so wrapped joints
 * match new ones.
 */
#include "world/joints/Snap.h"

namespace VNT {

const char sSnap[] = "Snap";

void Snap::registerClass() {
    classDescriptor();
    creator();
}

Snap::Snap() : DescribedCreatable<Snap, JointInstance, sSnap>(new SnapJoint()) { setName("Snap"); }

Snap::Snap(SnapJoint* joint) : DescribedCreatable<Snap, JointInstance, sSnap>(joint) { setName("Snap"); }

}  // namespace VNT
