// Glue: four breakable springs at the corners of the glued rectangle, each
// breaking when pulled off the glued face harder than the glue's strength.
#pragma once

#include "physics/joints/MultiJoint.h"
#include "V3D/Vector3.h"

namespace VNT {

class GlueJoint : public MultiJoint {
public:
    GlueJoint() : MultiJoint(4) {}
    // Computes the glued rectangle from the two faces the frames name; the
    // rectangle uses the frames as given, c0 and c1 hold snapped copies.
    GlueJoint(Primitive* p0, Primitive* p1, const V3D::CoordinateFrame& f0, const V3D::CoordinateFrame& f1);

    JointType getJointType() const override { return GLUE_JOINT; }
    bool isBreakable() const override { return true; }
    void putInStage(IStage* s) override;

    // The strength of a glued area of a x b studs.
    static float glueStrength(float a, float b);
    // 20 x the strength of the glued rectangle.
    float getBreakForce() const;

    // The glued rectangle in primitive0's and in primitive1's coordinates.
    V3D::Vector3 patch0[4];
    V3D::Vector3 patch1[4];
};

}  // namespace VNT
