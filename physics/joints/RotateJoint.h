// A hinge: two springs one unit either side of the joint origin along the
// joint's Z axis hold the axis, and the parts turn freely about it. The
// motorised kinds add a torque connector.
#pragma once

#include "physics/joints/MultiJoint.h"

namespace VNT {

class RotateConnector;

class RotateJoint : public MultiJoint {
public:
    RotateJoint() : MultiJoint(2) {}
    RotateJoint(Primitive* p0, Primitive* p1, const V3D::CoordinateFrame& f0, const V3D::CoordinateFrame& f1)
        : MultiJoint(p0, p1, f0, f1, 2) {}

    JointType getJointType() const override { return ROTATE_JOINT; }
    // Entering the kernel makes the points and connectors.
    void putInStage(IStage* s) override;
    void removeFromStage() override;

    // Point i of the flat list (pair 0 first, pair 0 second, pair 1 first,
    // ...); entries 0 and 2 are the axis points on primitive0's body.
    Point* getPoint(int i) const { return getPointPair(i / 2, i % 2); }
    // 0.1 x the smaller of the two parts' widths across the joint axis.
    float getTorqueArm() const;
    RotateConnector* getRotateConnector() const { return rotateConnector; }

protected:
    RotateConnector* rotateConnector = nullptr;
};

}  // namespace VNT
