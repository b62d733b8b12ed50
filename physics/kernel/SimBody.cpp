/*
 * Integrates the motion of a body at its centre of mass. refresh derives the state from the body
 * when dirty is set; forces and impulses then accumulate, and step turns them into momentum, spin,
 * orientation, velocity and position before resetting the sums to gravity alone. getBodyPV shifts
 * the result back to the body's origin. stepFour works through SimBodyLanes, which addresses the
 * members as one block of floats, so their layout is checked here at compile time.
 */
#include "physics/kernel/SimBody.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/FourLanes.h"
#include "physics/kernel/MassProperties.h"
#include "physics/kernel/SimBodyLanes.h"
#include "V3D/Math.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include <emmintrin.h>

namespace VNT {

namespace {

// Gravity in studs per second squared: 9.81 m/s² at 20 studs per metre.
const float kGravity = -9.81f * 20.0f;

V3D::Vector3 comOffset(const Body* body) {
    return body->getMassProperties() ? body->getMassProperties()->getCenterOfMass() : V3D::Vector3();
}

float reciprocalOrZero(float v) {
    // A massless body or axis stays put under forces instead of feeding
    // infinities into the integration.
    return v != 0.0f ? 1.0f / v : 0.0f;
}

V3D::Quat normalised(const V3D::Quat& q) {
    const float n = std::sqrt(q.dot(q));
    // A zero or NaN length fails the comparison and gives the default quaternion instead of a
    // division.
    return n > 0.0f ? q * (1.0f / n) : V3D::Quat();
}

}  // namespace

V3D::Vector3 SimBody::limitSpin(const V3D::Vector3& angular) {
    // Negated so that a NaN length also returns here. A spin of (0, 400, 0) goes on and is scaled
    // by 200 / 400 to (0, 200, 0).
    if (!(angular.squaredLength() > kMaxAngularSpeed * kMaxAngularSpeed) || !angular.isFinite())
        return angular;
    // In double: the square of a finite float may overflow one.
    const double x = angular.x, y = angular.y, z = angular.z;
    const double scale = double(kMaxAngularSpeed) / std::sqrt(x * x + y * y + z * z);
    return V3D::Vector3(float(x * scale), float(y * scale), float(z * scale));
}

void SimBody::settleNaNs(float* floats, int count) {
    for (int k = 0; k < count; ++k)
        if (std::isnan(floats[k]))
            floats[k] = std::numeric_limits<float>::quiet_NaN();
}

void SimBody::refresh() {
    if (!dirty)
        return;
    const PV& bodyPV = body->getPV();
    pv = bodyPV.compose(V3D::CoordinateFrame(comOffset(body)));
    // Limited before the momentum below is formed, since step recomputes the spin from the
    // momentum.
    pv.velocity.angular = limitSpin(pv.velocity.angular);
    orientation = normalised(V3D::Quat(pv.coordinateFrame.rotation));
    const V3D::Matrix3 m = body->getMoment();
    angularMomentum = Math::tensorToWorldSpace(m, pv.coordinateFrame.rotation) * pv.velocity.angular;
    const float mass = body->getMass();
    invMass = reciprocalOrZero(mass);
    invMomentDiagonal = V3D::Vector3(reciprocalOrZero(m[0][0]), reciprocalOrZero(m[1][1]), reciprocalOrZero(m[2][2]));
    gravityForce = kGravity * mass;
    dirty = false;
}

void SimBody::resetForces() {
    // Comes first because it sets gravityForce.
    refresh();
    force = V3D::Vector3(0.0f, gravityForce, 0.0f);
    torque = V3D::Vector3();
    impulse = V3D::Vector3();
    angularImpulse = V3D::Vector3();
}

void SimBody::accumulateImpulseAtPoint(const V3D::Vector3& i, const V3D::Vector3& worldPoint) {
    refresh();
    impulse += i;
    angularImpulse += (worldPoint - pv.coordinateFrame.translation).cross(i);
}

void SimBody::step() {
    refresh();
    angularMomentum = angularMomentum * 0.9998f;
    // Torque acts over dt, while angularImpulse is already a change of momentum and is added
    // whole.
    angularMomentum += torque * dt + angularImpulse;

    V3D::Matrix3& r = pv.coordinateFrame.rotation;
    // Into body axes, where the inverse moments apply per axis, and back to world; r is still the
    // rotation from before this step.
    const V3D::Vector3 omega = r * (invMomentDiagonal * (r.transpose() * angularMomentum));
    V3D::Vector3& w = pv.velocity.angular;
    w = omega + V3D::Vector3(kTiny, kTiny, kTiny);

    // orientation += ½ dt (ω, 0) ⊗ orientation
    const V3D::Vector3 qv(orientation.x, orientation.y, orientation.z);
    const V3D::Vector3 dv = w * orientation.w + w.cross(qv);
    const float dw = -w.dot(qv);
    const float h = 0.5f * dt;
    // With dt = 0.01, spin 2 about z and the identity orientation, z gains 2 * 0.005 = 0.01, a
    // turn of about 0.02 radians.
    orientation = normalised(orientation + V3D::Quat(dv.x, dv.y, dv.z, dw) * h);
    r = orientation.toRotationMatrix();

    V3D::Vector3& v = pv.velocity.linear;
    v = v + (force * dt + impulse) * invMass;
    // Uses the velocity just updated, not the one the step began with.
    pv.coordinateFrame.translation = pv.coordinateFrame.translation + v * dt;

    force = V3D::Vector3(0.0f, gravityForce, 0.0f);
    torque = V3D::Vector3();
    impulse = V3D::Vector3();
    angularImpulse = V3D::Vector3();

    angularMomentum += V3D::Vector3(kTiny, kTiny, kTiny);
    v += V3D::Vector3(kTiny, kTiny, kTiny);
    settleNaNs(&pv.coordinateFrame.rotation[0][0], kSteppedFloats);
}

typedef SimBodyLanes<FourLanes> Four;

static_assert(sizeof(PV) == SimBody::kPVFloats * sizeof(float), "a PV is 18 floats");
static_assert(SimBody::kSteppedFloats == Four::kInvMoment + 3, "step writes the block up to the inverse moments");
// Offset of float k of the state block.
constexpr std::size_t at(int k) { return offsetof(SimBody, pv) + static_cast<std::size_t>(k) * sizeof(float); }
// A member change that shifts one of these offsets stops the build instead of letting the lanes
// read the wrong floats.
static_assert(offsetof(SimBody, orientation) == at(Four::kOrientation) &&
                  offsetof(SimBody, angularMomentum) == at(Four::kMomentum) &&
                  offsetof(SimBody, invMomentDiagonal) == at(Four::kInvMoment) &&
                  offsetof(SimBody, invMass) == at(Four::kInvMass) &&
                  offsetof(SimBody, gravityForce) == at(Four::kGravityForce) &&
                  offsetof(SimBody, dt) == at(Four::kDt) && offsetof(SimBody, force) == at(Four::kForce) &&
                  offsetof(SimBody, torque) == at(Four::kTorque) && offsetof(SimBody, impulse) == at(Four::kImpulse) &&
                  offsetof(SimBody, angularImpulse) == at(Four::kAngularImpulse) &&
                  sizeof(SimBody) >= at(Four::kFloats),
              "the state block of the side-by-side steps");

void SimBody::stepFour(SimBody* const* four, PV* const* bodyPV) { Four::step(four, bodyPV); }

// The reverse of the shift in refresh: composing with the negated offset also takes ω × offset
// back out of the linear velocity.
PV SimBody::getBodyPV() const { return pv.compose(V3D::CoordinateFrame(-comOffset(body))); }

}  // namespace VNT
