/*
 * Builds the hinge's kernel points and connectors when the joint reaches the kernel stage, and
 * forgets the torque connector when it leaves. The axis springs go in first, because getPoint(0),
 * getPoint(2) and the break check rely on their slots. The base class owns the connectors,
 * including the one rotateConnector points to.
 */
#include "physics/joints/RotateJoint.h"

#include "physics/joints/PointToPointBreakConnector.h"
#include "physics/joints/RotateConnector.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"
#include "V3D/NormalId.h"

#include <algorithm>
#include <limits>

namespace VNT {

namespace {

// The larger of the two sizes across the axis of the face that the frame's
// Z axis names.
float widthAcross(const Primitive* p, const V3D::CoordinateFrame& frame) {
    // For a size of (4, 1, 2) and a Z axis along Y, axis is 1 and the result is max(2, 4) = 4.
    const NormalId face = vector3ToNormalId(frame.rotation.getColumn(2));
    const int axis = (face == FaceNone ? 0 : face) % 3;
    const V3D::Vector3& size = p->getSize();
    return std::max(size[(axis + 1) % 3], size[(axis + 2) % 3]);
}

}  // namespace

float RotateJoint::getTorqueArm() const {
    // The opposite face of primitive1's has the same axis.
    return 0.1f *
           std::min(widthAcross(primitive0, getCoordinateFrame(0)), widthAcross(primitive1, getCoordinateFrame(1)));
}

void RotateJoint::putInStage(IStage* s) {
    Joint::putInStage(s);
    // The stages record themselves too; only the kernel gets connectors.
    if (!s || s->getStageType() != IStage::KERNEL_STAGE || getCount() != 0)
        return;
    Kernel* kernel = getKernel();
    Body* b0 = primitive0->getBody();
    Body* b1 = primitive1->getBody();
    const V3D::CoordinateFrame j0 = b0->getCoordinateFrame() * getCoordinateFrame(0);
    const V3D::CoordinateFrame j1 = b1->getCoordinateFrame() * getCoordinateFrame(1);
    const V3D::Vector3 z0 = j0.rotation.getColumn(2);
    const V3D::Vector3 z1 = j1.rotation.getColumn(2);
    const float k = getJointK();
    // Two separated points fix the axis's direction as well as its place; with an infinite break
    // force these springs never break.
    for (float side : {-1.0f, 1.0f}) {
        Point* a = kernel->newPoint(b0, j0.translation + z0 * side);
        Point* b = kernel->newPoint(b1, j1.translation + z1 * side);
        addConnector(a, b, new PointToPointBreakConnector(a, b, k, std::numeric_limits<float>::infinity()));
    }
    const JointType type = getJointType();
    if (type == ROTATE_P_JOINT || type == ROTATE_V_JOINT) {
        // Both lever points start at one world position, so the measured angle starts at zero.
        const V3D::Vector3 lever = j0.translation + j0.rotation.getColumn(0) * 10.0f;
        Point* a = kernel->newPoint(b0, lever);
        Point* b = kernel->newPoint(b1, lever);
        rotateConnector = new RotateConnector(getPoint(0), getPoint(2), a, b, k, getTorqueArm());
        // A refused connector is already deleted.
        if (!addConnector(a, b, rotateConnector))
            rotateConnector = nullptr;
    }
}

void RotateJoint::removeFromStage() {
    // Cleared first, since the base class deletes the connector.
    rotateConnector = nullptr;
    MultiJoint::removeFromStage();
}

}  // namespace VNT
