/*
 * Works out a child's frame relative to its parent from the two joint frames, cached against the
 * parent's state stamp and recomputed through the virtual computeChildInParent when that stamp
 * differs.
 */
#include "physics/kernel/Link.h"

#include "physics/kernel/Body.h"

#include <cmath>

namespace VNT {

Link::Link() : cacheStamp(Body::newStamp()) {}

void Link::computeChildInParent(V3D::CoordinateFrame& out) const { out = parentJointFrame * childJointFrameInverse; }

const V3D::CoordinateFrame& Link::getChildInParent() {
    Body* parent = body ? body->getParent() : nullptr;
    if (!parent)
        return childInParent;
    // Must precede the comparison, so that the stamp read is that of the refreshed parent.
    parent->refreshFromParent();
    if (parent->getStateStamp() != cacheStamp) {
        computeChildInParent(childInParent);
        cacheStamp = parent->getStateStamp();
    }
    return childInParent;
}

// Leaves the cached transform and its stamp as they are.
void Link::setJointFrames(const V3D::CoordinateFrame& parentFrame, const V3D::CoordinateFrame& childFrame) {
    parentJointFrame = parentFrame;
    childJointFrame = childFrame;
    childJointFrameInverse = childFrame.inverse();
}

void Link::notifyChanged() {
    if (body)
        body->getRoot()->newStateStamp();
}

void RevoluteLink::computeChildInParent(V3D::CoordinateFrame& out) const {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const V3D::CoordinateFrame rz(V3D::Matrix3(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f), V3D::Vector3());
    out = parentJointFrame * rz * childJointFrameInverse;
}

}  // namespace VNT
