/*
 * Holds two primitives together with four breakable connectors. The constructor works out the
 * glued rectangle once in each primitive's coordinates, and its side lengths set the break force.
 * When the joint enters the kernel stage, each pair of matching corners becomes two points and one
 * connector.
 */
#include "physics/joints/GlueJoint.h"

#include "physics/geometry/FaceQuad.h"
#include "physics/joints/NormalBreakConnector.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"
#include "V3D/NormalId.h"

#include <algorithm>
#include <cmath>

namespace VNT {

namespace {

NormalId zFace(const V3D::CoordinateFrame& frame) { return normalIdOfZAxis(frame.rotation); }

}  // namespace

GlueJoint::GlueJoint(Primitive* p0, Primitive* p1, const V3D::CoordinateFrame& f0, const V3D::CoordinateFrame& f1)
    : MultiJoint(p0, p1, f0, f1, 4) {
    // Both frames' z axes point out of p0 and so into p1, which is why p1's touching face is the
    // opposite of face1. If either axis names no face, the patches are not computed.
    const NormalId face0 = zFace(getCoordinateFrame(0));
    const NormalId face1 = zFace(getCoordinateFrame(1));
    if (face0 == FaceNone || face1 == FaceNone)
        return;
    const FaceQuad first = p0->getFaceCorners(face0).toObject(f0);
    const FaceQuad second = p1->getFaceCorners(normalIdOpposite(face1)).toObject(f1);
    // Both quads are in joint space here, so one snapped overlap serves both sides and corner i of
    // patch0 matches corner i of patch1.
    const FaceQuad overlap = FaceQuad::intersect(first, second).snapToGrid(0.1f);
    const FaceQuad in0 = overlap.toWorld(f0);
    const FaceQuad in1 = overlap.toWorld(f1);
    for (int i = 0; i < 4; ++i) {
        patch0[i] = in0[i];
        patch1[i] = in1[i];
    }
}

// Sides are rounded to whole numbers of at least 1; the longer picks the factor and the shorter
// scales it. For 2 x 4 that is 3.191 * 0.5 * 2 * 7500 = 23932.5.
float GlueJoint::glueStrength(float a, float b) {
    static const float table[7] = {0.0f, 1.098f, 2.134f, 2.427f, 3.191f, 4.571f, 4.681f};
    const float ra = std::max(1.0f, std::floor(a + 0.5f));
    const float rb = std::max(1.0f, std::floor(b + 0.5f));
    const float hi = std::max(ra, rb);
    const float lo = std::min(ra, rb);
    const float t = hi <= 6.0f ? table[static_cast<int>(hi)] : hi * 4.681f / 7.0f;
    return t * 0.5f * lo * 7500.0f;
}

float GlueJoint::getBreakForce() const {
    return 20.0f * glueStrength((patch0[1] - patch0[0]).length(), (patch0[3] - patch0[0]).length());
}

void GlueJoint::putInStage(IStage* s) {
    Joint::putInStage(s);
    // The stages record themselves too; only the kernel gets connectors.
    if (!s || s->getStageType() != IStage::KERNEL_STAGE || getCount() != 0)
        return;
    Kernel* kernel = getKernel();
    const float k = getJointK();
    const float breakForce = getBreakForce();
    const NormalId face = zFace(getCoordinateFrame(0));
    for (int i = 0; i < 4; ++i) {
        Body* b0 = primitive0->getBody();
        Body* b1 = primitive1->getBody();
        Point* a = kernel->newPoint(b0, b0->getCoordinateFrame().pointToWorldSpace(patch0[i]));
        Point* b = kernel->newPoint(b1, b1->getCoordinateFrame().pointToWorldSpace(patch1[i]));
        addConnector(a, b, new NormalBreakConnector(a, b, k, breakForce, face == FaceNone ? 0 : face));
    }
}

}  // namespace VNT
