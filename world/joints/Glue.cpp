/*
 * Builds the glue instance around a new GlueJoint or an existing one, which JointInstance then
 * owns.
 */
#include "world/joints/Glue.h"

namespace VNT {

const char sGlue[] = "Glue";

void Glue::registerClass() {
    classDescriptor();
    creator();
}

Glue::Glue() : DescribedCreatable<Glue, JointInstance, sGlue>(new GlueJoint()) {}

Glue::Glue(GlueJoint* joint) : DescribedCreatable<Glue, JointInstance, sGlue>(joint) {}

}  // namespace VNT
