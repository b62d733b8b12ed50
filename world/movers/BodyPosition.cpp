/*
 * Computes, for the part's body, a force that pulls it toward a goal point like a spring, less a
 * share of its velocity as damping. registerClass hands the goals to reflection, and the force law
 * reads them afresh on each call.
 */
#include "world/movers/BodyPosition.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

#include <cmath>

namespace VNT {

const char sBodyPosition[] = "BodyPosition";

void BodyPosition::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<BodyPosition>("P", "Goals", &BodyPosition::p, PropertyFlags::Standard);
    property<BodyPosition>("D", "Goals", &BodyPosition::d, PropertyFlags::Standard);
    property<BodyPosition>("maxForce", "Goals", &BodyPosition::maxForce, PropertyFlags::Standard);
    property<BodyPosition>("position", "Goals", &BodyPosition::position, PropertyFlags::Standard);
    function<BodyPosition, V3D::Vector3()>([](BodyPosition* m) { return m->getLastForce(); }, "lastForce", {}, 0);
    function<BodyPosition, V3D::Vector3()>([](BodyPosition* m) { return m->getLastForce(); }, "GetLastForce", {}, 0);
}

BodyPosition::BodyPosition() { setName("BodyPosition"); }

// The mass scales both terms, so heavy and light parts accelerate alike until the limit binds.
// With the defaults, mass 1 at rest 0.5 below the goal asks for 5000 and gets 4000.
void BodyPosition::applyForce(const BodyState& s, float) {
    const PV& pv = s.body->getPV();
    const V3D::Vector3 f =
        clamp(s.mass * (p * (position - pv.coordinateFrame.translation) - d * pv.velocity.linear), maxForce);
    // A force refused as non-finite is recorded as zero.
    lastForce = addForce(s.body, f) ? f : V3D::Vector3();
}

}  // namespace VNT
