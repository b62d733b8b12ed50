/*
 * Pushes a part with a force that turns with it, applied at a point given in the part's own frame.
 * The force law carries both into world space and hands them to the root's simulated body.
 */
#include "world/movers/BodyThrust.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

#include <cmath>

namespace VNT {

const char sBodyThrust[] = "BodyThrust";

void BodyThrust::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<BodyThrust>("force", "Goals", &BodyThrust::force, PropertyFlags::Standard);
    property<BodyThrust>("location", "Goals", &BodyThrust::location, PropertyFlags::Standard);
}

BodyThrust::BodyThrust() { setName("BodyThrust"); }

bool BodyThrust::keepAwake() const { return !(force.x == 0.0f && force.y == 0.0f && force.z == 0.0f); }

void BodyThrust::applyForce(const BodyState& s, float) {
    const V3D::CoordinateFrame& frame = s.body->getCoordinateFrame();
    const V3D::Vector3 f = frame.rotation * force;
    // The location needs the translation as well, being a point; the force is a direction and is
    // only rotated.
    const V3D::Vector3 point = frame.rotation * location + frame.translation;
    SimBody* sim = s.root->getSimBody();
    // This path bypasses addForce, so it makes its own finite check.
    if (sim && isFinite(f) && isFinite(point))
        sim->accumulateForceAtPoint(f, point);
}

}  // namespace VNT
