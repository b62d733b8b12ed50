/*
 * Pairs a WeldJoint with an instance class, naming it "Weld" whether the joint is new or passed
 * in.
 */
#include "world/joints/Weld.h"

namespace VNT {

const char sWeld[] = "Weld";

void Weld::registerClass() {
    classDescriptor();
    creator();
}

Weld::Weld() : DescribedCreatable<Weld, JointInstance, sWeld>(new WeldJoint()) { setName("Weld"); }

Weld::Weld(WeldJoint* joint) : DescribedCreatable<Weld, JointInstance, sWeld>(joint) { setName("Weld"); }

}  // namespace VNT
