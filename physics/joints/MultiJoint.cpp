/*
 * Keeps a fixed array of connectors with the two points each one joins, and gives both back to the
 * kernel on the way out. Slots 0 to count - 1 are filled; addConnector appends to them and
 * releaseConnectors empties them all.
 */
#include "physics/joints/MultiJoint.h"

#include "physics/kernel/Connector.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"

namespace VNT {

MultiJoint::MultiJoint(int numBreakChecked) : numBreakChecked(numBreakChecked) {}

MultiJoint::MultiJoint(Primitive* p0, Primitive* p1, const V3D::CoordinateFrame& f0, const V3D::CoordinateFrame& f1,
                       int numBreakChecked)
    : Joint(p0, p1, f0, f1), numBreakChecked(numBreakChecked) {}

MultiJoint::~MultiJoint() = default;

bool MultiJoint::addConnector(Point* a, Point* b, Connector* c) {
    Kernel* kernel = getKernel();
    if (count >= kCapacity) {
        // This owner deletes the refused connector on return, so the caller must drop its pointer
        // after false.
        std::unique_ptr<Connector> refused(c);
        kernel->releasePoint(a);
        kernel->releasePoint(b);
        return false;
    }
    points[count][0] = a;
    points[count][1] = b;
    connectors[count].reset(c);
    kernel->insertConnector(c);
    ++count;
    return true;
}

void MultiJoint::releaseConnectors() {
    Kernel* kernel = getKernel();
    for (int i = 0; i < count; ++i) {
        // The kernel lets go of the connector before it is deleted, and the points it joins are
        // released last.
        kernel->removeConnector(connectors[i].get());
        connectors[i].reset();
        kernel->releasePoint(points[i][0]);
        kernel->releasePoint(points[i][1]);
        points[i][0] = points[i][1] = nullptr;
    }
    count = 0;
}

void MultiJoint::removeFromStage() {
    // Needs getKernel(), so it comes before the base class moves the joint upstream.
    releaseConnectors();
    Joint::removeFromStage();
}

bool MultiJoint::isBroken() const {
    for (int i = 0; i < numBreakChecked && i < count; ++i)
        if (connectors[i]->isBroken())
            return true;
    return false;
}

float MultiJoint::getJointK() {
    const float k0 = primitive0->getContactStiffness();
    const float k1 = primitive1->getContactStiffness();
    return k0 < k1 ? k0 : k1;
}

}  // namespace VNT
