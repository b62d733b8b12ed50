/*
 * Compares and solves for the joint's two attachment frames, which coincide in world space when
 * the parts are in place.
 */
#include "physics/joints/RigidJoint.h"

#include "physics/Primitive.h"
#include "V3D/Math.h"

namespace VNT {

bool RigidJoint::isAligned() { return Math::fuzzyEq(worldFrame(0), worldFrame(1), 0.00001f, 0.00001f); }

V3D::CoordinateFrame RigidJoint::alignedFrame(Primitive* p, Primitive* other) {
    const V3D::CoordinateFrame& cOther = getCoordinateFrame(other == primitive0 ? 0 : 1);
    const V3D::CoordinateFrame& cP = getCoordinateFrame(p == primitive0 ? 0 : 1);
    // Solves pFrame * cP = otherFrame * cOther for p's frame.
    return other->getCoordinateFrame() * cOther * cP.inverse();
}

}  // namespace VNT
