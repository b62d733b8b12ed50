/*
 * Steps a hinge angle toward its goal and hands it to the link that places the child body. uiStep
 * computes the next angle, setCurrentAngle stores it, and getLink sets both frames and the angle
 * before returning the link.
 */
#include "physics/joints/MotorJoint.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/Link.h"
#include "physics/Primitive.h"
#include "V3D/Math.h"

#include <cmath>

namespace VNT {

MotorJoint::MotorJoint() : link(new RevoluteLink()) {}

MotorJoint::~MotorJoint() = default;

bool MotorJoint::isAligned() {
    const V3D::CoordinateFrame w0 = worldFrame(0);
    const V3D::CoordinateFrame w1 = worldFrame(1);
    return Math::fuzzyEq(w0.translation, w1.translation, 0.00001f) &&
           Math::fuzzyEq(w0.rotation.getColumn(2), w1.rotation.getColumn(2), 0.00001f);
}

void MotorJoint::uiStep(std::int32_t) {
    const float diff = desiredAngle - currentAngle;
    const float m = std::fabs(maxVelocity);
    float next;
    // From 0 toward 0.25 with a limit of 0.1, successive calls give 0.1, 0.2, then exactly 0.25.
    if (std::fabs(diff) < m)
        next = desiredAngle;
    else
        next = diff > 0.0f ? currentAngle + m : currentAngle - m;
    setCurrentAngle(next);
}

void MotorJoint::setCurrentAngle(float x) {
    if (x == currentAngle)
        return;
    currentAngle = x;
    // Outside a world the angle is only stored; getLink copies it later.
    if (findWorld()) {
        link->angle = x;
        link->notifyChanged();
    }
}

// The parent's joint frame goes first.
Link* MotorJoint::getLink() {
    if (primitive1->getBody()->getParent() == primitive0->getBody())
        link->setJointFrames(getCoordinateFrame(0), getCoordinateFrame(1));
    else
        link->setJointFrames(getCoordinateFrame(1), getCoordinateFrame(0));
    link->angle = currentAngle;
    link->notifyChanged();
    return link.get();
}

}  // namespace VNT
