/*
 * Turns the wanted walk into torques and forces on the root body of the torso. step() samples the
 * floor's motion, the wanted velocity, the turn rate and the standing height into fields, and
 * kernelStep() reads those fields without recomputing them. Within kernelStep() the order matters:
 * turning, support and walking each subtract what the body has already accumulated, so each sees
 * the contributions made before it.
 */
#include "characters/states/RunningBase.h"

#include "characters/humanoid/Humanoid.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"
#include "world/camera/Camera.h"
#include "world/parts/PartInstance.h"

#include <algorithm>
#include <cmath>

namespace VNT {
namespace HUMAN {

namespace {

// Yaw is zero along -z and grows toward -x: (-1, 0, 0) gives atan2(1, 0), a quarter turn.
float yawOf(const V3D::Vector3& v) { return std::atan2(-v.x, -v.z); }

}  // namespace

RunningBase::RunningBase(Humanoid* humanoid) : Balancing(humanoid, 300.0f, 50.0f) { humanoid->fireRunning(0.0f); }

void RunningBase::step(float dt, Controller* controller) {
    desiredHeight = getDesiredTorsoHeight();
    const Velocity floor = getFloorVelocity();
    floorLinearVelocity = floor.linear;
    floorRotationalVelocityY = floor.angular.y;
    desiredVelocity = getDesiredVelocity();
    turnRate = 0.0f;
    if (desiredVelocity == V3D::Vector3::zero())
        return;
    // Wrapping the difference makes the turn take the short way round. It is taken before the
    // climbing change below, which scales x and z alike and so keeps the heading.
    turnRate = 8.0f * Camera::wrapAngle(yawOf(desiredVelocity) - humanoid->getTorsoYaw());
    if (climbable) {
        // Climbing turns part of the walking speed into an upward speed.
        const V3D::Vector3 v = desiredVelocity;
        // A level walk of 16 along x becomes 11.2 along x and 11.2 upward.
        desiredVelocity = V3D::Vector3(0.7f * v.x, 0.7f * v.length(), 0.7f * v.z);
    }
}

void RunningBase::kernelStep(float dt) {
    Body* t = humanoid->getTorsoBody();
    Body* b = t ? t->getRoot() : nullptr;
    if (!b)
        return;
    applyBalanceTorque();

    const float iy = b->getMoment().diagonal().y;
    const PV& pv = b->getPV();
    // Torque already accumulated about y is subtracted, so the sum reaches the target. The balance
    // torque must therefore be applied first.
    float a =
        (4.0f * humanoid->getWalkRotationalVelocity() + turnRate + floorRotationalVelocityY - pv.velocity.angular.y) *
            iy * 7500.0f -
        b->getTorque().y;
    a = std::min(160000.0f * iy, std::max(-160000.0f * iy, a));
    b->accumulateTorque(V3D::Vector3(0.0f, a, 0.0f));

    const float bodyMass = b->getMass();
    Body* floor = floorRootBody();
    SimBody* floorSim = floor ? floor->getSimBody() : nullptr;
    // The lighter of body and floor scales the forces, so a body of mass 10 on a floor of mass 2
    // pushes with 2 and does not fling the floor away.
    const float m = floorPart && floor ? std::min(bodyMass, floor->getMass()) : bodyMass;

    // Support: a damped spring that only ever pushes up.
    if (floorPart && desiredHeight != 0.0f) {
        const float v =
            (desiredHeight - t->getCoordinateFrame().translation.y) * 10000.0f - pv.velocity.linear.y * 1250.0f;
        const float c = b->getForce().y / bodyMass;
        // v and c are accelerations, and only the missing part is added: 0.1 too low at rest gives
        // v = 1000, and with c = -200 the push is 1200 times m.
        if (v > 0.0f && c < v) {
            const float f = std::min(v - c, 10000.0f) * m;
            b->accumulateForce(V3D::Vector3(0.0f, f, 0.0f));
            if (floorSim)
                floorSim->accumulateForceAtPoint(V3D::Vector3(0.0f, -f, 0.0f), floorPoint);
        }
    }

    // Walking.
    const V3D::Vector3 w = b->getPV().velocity.linear;
    // Read again after the support force, so that the walk's y part counts it.
    const V3D::Vector3 accumulated = b->getForce() / bodyMass;
    const V3D::Vector3& v = desiredVelocity;
    const V3D::Vector3& g = floorLinearVelocity;
    V3D::Vector3 force((v.x + g.x - w.x) * 1250.0f - accumulated.x,
                       v.y > 0.0f ? (v.y - w.y) * 1250.0f - accumulated.y : 0.0f,
                       (v.z + g.z - w.z) * 1250.0f - accumulated.z);
    // With nothing accumulated, a speed error of 0.8 already reaches this limit, since 0.8 * 1250
    // = 1000.
    force.x = std::min(1000.0f, std::max(-1000.0f, force.x)) * m;
    force.y = std::min(10000.0f, std::max(0.0f, force.y)) * m;
    force.z = std::min(1000.0f, std::max(-1000.0f, force.z)) * m;
    if (floorPart) {
        // Floors of low friction give little grip.
        const float friction = floorPart->getFriction();
        // A friction of 0.2 leaves 0.04 of the sideways force. Scaling before the force is applied
        // keeps the floor's reaction equal to it.
        if (friction < 0.3f) {
            force.x *= friction * friction;
            force.z *= friction * friction;
        }
    }
    b->accumulateForce(force);
    if (floorPart && floorSim)
        floorSim->accumulateForceAtPoint(-force, floorPoint);
}

}  // namespace HUMAN
}  // namespace VNT
