/*
 * Turns the gap between the goal and the present angular velocity into a torque, limits it on each
 * axis and adds it to the part's body.
 */
#include "world/movers/BodyAngularVelocity.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

#include <cmath>

namespace VNT {

const char sBodyAngularVelocity[] = "BodyAngularVelocity";

void BodyAngularVelocity::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    // Bound to the fields directly, so no setter runs and the next applyForce uses the new value.
    property<BodyAngularVelocity>("P", "Goals", &BodyAngularVelocity::p, PropertyFlags::Standard);
    property<BodyAngularVelocity>("maxTorque", "Goals", &BodyAngularVelocity::maxTorque, PropertyFlags::Standard);
    property<BodyAngularVelocity>("angularvelocity", "Goals", &BodyAngularVelocity::angularVelocity,
                                  PropertyFlags::Standard);
}

BodyAngularVelocity::BodyAngularVelocity() { setName("BodyAngularVelocity"); }

bool BodyAngularVelocity::keepAwake() const {
    return !(angularVelocity.x == 0.0f && angularVelocity.y == 0.0f && angularVelocity.z == 0.0f);
}

// With the default goal of 2 about y, a mass of 10 and no spin, y is 10 * 1250 * 2 = 25000, cut to
// 4000.
void BodyAngularVelocity::applyForce(const BodyState& s, float) {
    const V3D::Vector3 w = s.body->getPV().velocity.angular;
    // The gain is scaled by the mass, not by the moment.
    addTorque(s.body, clamp(s.mass * p * (angularVelocity - w), maxTorque));
}

}  // namespace VNT
