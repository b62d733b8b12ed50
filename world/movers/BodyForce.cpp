/*
 * Adds the same force at each call, whatever the mass, the speed or the length of the step.
 */
#include "world/movers/BodyForce.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

#include <cmath>

namespace VNT {

const char sBodyForce[] = "BodyForce";

void BodyForce::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<BodyForce>("force", "Goals", &BodyForce::force, PropertyFlags::Standard);
}

BodyForce::BodyForce() { setName("BodyForce"); }

bool BodyForce::keepAwake() const { return !(force.x == 0.0f && force.y == 0.0f && force.z == 0.0f); }

// addForce drops the whole force if one of its components is infinite or not a number.
void BodyForce::applyForce(const BodyState& s, float) { addForce(s.body, force); }

}  // namespace VNT
