// Pose and motion of a body: a world frame and the velocity of its origin.
#pragma once

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

namespace VNT {

struct Velocity {
    V3D::Vector3 linear;
    V3D::Vector3 angular;

    Velocity() = default;
    Velocity(const V3D::Vector3& linear, const V3D::Vector3& angular) : linear(linear), angular(angular) {}
};

struct PV {
    V3D::CoordinateFrame coordinateFrame;
    Velocity velocity;

    PV() = default;
    PV(const V3D::CoordinateFrame& frame, const Velocity& velocity) : coordinateFrame(frame), velocity(velocity) {}

    // The PV of a point rigidly attached at childInParent: the angular
    // velocity is shared, the linear velocity gains ω × (child − parent).
    PV compose(const V3D::CoordinateFrame& childInParent) const {
        PV child;
        child.coordinateFrame = coordinateFrame * childInParent;
        child.velocity.angular = velocity.angular;
        child.velocity.linear =
            velocity.linear + velocity.angular.cross(child.coordinateFrame.translation - coordinateFrame.translation);
        return child;
    }
};

}  // namespace VNT
