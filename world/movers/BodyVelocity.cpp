/*
 * Computes a force proportional to the gap between a goal velocity and the body's linear velocity,
 * held within a limit on each axis. The goals come in through reflection, and the velocity goal
 * also decides whether the assembly is kept awake.
 */
#include "world/movers/BodyVelocity.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

#include <cmath>

namespace VNT {

const char sBodyVelocity[] = "BodyVelocity";

void BodyVelocity::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<BodyVelocity>("P", "Goals", &BodyVelocity::p, PropertyFlags::Standard);
    property<BodyVelocity>("maxForce", "Goals", &BodyVelocity::maxForce, PropertyFlags::Standard);
    property<BodyVelocity>("velocity", "Goals", &BodyVelocity::velocity, PropertyFlags::Standard);
    function<BodyVelocity, V3D::Vector3()>([](BodyVelocity* m) { return m->getLastForce(); }, "lastForce", {}, 0);
    function<BodyVelocity, V3D::Vector3()>([](BodyVelocity* m) { return m->getLastForce(); }, "GetLastForce", {}, 0);
}

BodyVelocity::BodyVelocity() { setName("BodyVelocity"); }

bool BodyVelocity::keepAwake() const { return !(velocity.x == 0.0f && velocity.y == 0.0f && velocity.z == 0.0f); }

void BodyVelocity::applyForce(const BodyState& s, float) {
    const V3D::Vector3 v = s.body->getPV().velocity.linear;
    // At rest with the defaults, mass 1 gets 1250 * 2 = 2500 upward; mass 2 would get 5000 and is
    // held at 4000.
    const V3D::Vector3 f = clamp(s.mass * p * (velocity - v), maxForce);
    // The record shows zero when the force was refused as non-finite.
    lastForce = addForce(s.body, f) ? f : V3D::Vector3();
}

}  // namespace VNT
