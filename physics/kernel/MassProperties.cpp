/*
 * Combines a body's own mass with that of its children, working in world space and storing the
 * centre and moment in the owner's frame. The getters share one dirty flag, so the first query
 * after it is set fills all three results. One pass over the children finds the centre; a second
 * gathers inertia about it.
 */
#include "physics/kernel/MassProperties.h"

#include "physics/kernel/Body.h"
#include "V3D/Math.h"

namespace VNT {

float MassProperties::getMass() {
    if (dirty)
        recompute();
    return mass;
}

const V3D::Vector3& MassProperties::getCenterOfMass() {
    if (dirty)
        recompute();
    return centerOfMass;
}

const V3D::Matrix3& MassProperties::getMoment() {
    if (dirty)
        recompute();
    return moment;
}

void MassProperties::recompute() {
    // Cleared first: the children's queries below may read this body's frame.
    dirty = false;
    const V3D::CoordinateFrame ownerFrame = body->getCoordinateFrame();
    const V3D::Vector3 ownerPosition = ownerFrame.translation;
    float total = body->getOwnMass();
    // Mass-weighted centres: 1 at x = 0 and 3 at x = 4 sum to 12, which over a total of 4 gives x
    // = 3.
    V3D::Vector3 sum = ownerPosition * body->getOwnMass();
    for (int i = 0; i < body->numChildren(); ++i) {
        Body* c = body->getChild(i);
        const float m = c->getMass();
        total += m;
        sum += c->getCenterOfMassInWorld() * m;
    }
    // A massless tree has no centre of its own: keep the owner's origin
    // rather than dividing by zero.
    const V3D::Vector3 worldCenter = total > 0.0f ? sum / total : ownerPosition;
    mass = total;
    centerOfMass = ownerFrame.pointToObjectSpace(worldCenter);

    const V3D::Matrix3& r = ownerFrame.rotation;
    V3D::Matrix3 inertia = Math::shiftInertia(worldCenter, ownerPosition,
                                              Math::tensorToWorldSpace(body->getOwnMoment(), r), body->getOwnMass());
    for (int i = 0; i < body->numChildren(); ++i) {
        Body* c = body->getChild(i);
        const V3D::Matrix3 childWorld = Math::tensorToWorldSpace(c->getMoment(), c->getCoordinateFrame().rotation);
        inertia = inertia + Math::shiftInertia(worldCenter, c->getCenterOfMassInWorld(), childWorld, c->getMass());
    }
    // Undoes the owner's rotation, as getMoment answers in body axes.
    moment = Math::tensorToObjectSpace(inertia, r);
}

}  // namespace VNT
