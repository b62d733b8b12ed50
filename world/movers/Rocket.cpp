/*
 * Steers a part toward a target in two places that share the fired and reached flags. In each
 * substep the force law builds a thrust, then a torque that turns the part toward its aim; both
 * take account of what is already summed on the body. On each Stepped event the distance to the
 * target is tested and the signal raised. Firing and aborting only switch the flag that both paths
 * check first.
 */
#include "world/movers/Rocket.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "physics/kernel/Body.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <cmath>
#include <stdexcept>

namespace VNT {

const char sRocket[] = "RocketPropulsion";

namespace {

using namespace Reflection;

const PropertyDescriptor* propTarget = nullptr;
const SignalDesc<Rocket, void()>* eventReachedTarget = nullptr;

float flushDenormal(float v) { return std::fpclassify(v) == FP_SUBNORMAL ? 0.0f : v; }

}  // namespace

const Reflection::SignalDesc<Rocket, void()>& Rocket::reachedTargetSignal() {
    return Reflection::registeredSignal(eventReachedTarget, "ReachedTarget");
}

void Rocket::registerClass() {
    classDescriptor();
    creator();
    propTarget = &property<Rocket>("Target", "Goals", &Rocket::getTarget, &Rocket::setTarget, PropertyFlags::Standard);
    // Changing the offset or the radius clears the reached flag, as a new target does, so the
    // signal can be raised again for the new goal.
    property<Rocket>("TargetOffset", "Goals", &Rocket::targetOffset, PropertyFlags::Standard, &Rocket::clearReached);
    property<Rocket>("TargetRadius", "Goals", &Rocket::targetRadius, PropertyFlags::Standard, &Rocket::clearReached);
    property<Rocket>("CartoonFactor", "Goals", &Rocket::cartoonFactor, PropertyFlags::Standard);
    property<Rocket>("MaxSpeed", "Thrust", &Rocket::maxSpeed, PropertyFlags::Standard);
    property<Rocket>("MaxThrust", "Thrust", &Rocket::maxThrust, PropertyFlags::Standard);
    property<Rocket>("ThrustP", "Thrust", &Rocket::thrustP, PropertyFlags::Standard);
    property<Rocket>("ThrustD", "Thrust", &Rocket::thrustD, PropertyFlags::Standard);
    property<Rocket>("TurnP", "Turn", &Rocket::turnP, PropertyFlags::Standard);
    property<Rocket>("TurnD", "Turn", &Rocket::turnD, PropertyFlags::Standard);
    property<Rocket>("MaxTorque", "Turn", &Rocket::maxTorque, PropertyFlags::Standard);
    function<Rocket, void()>(&Rocket::fire, "Fire", {}, 0);
    function<Rocket, void()>(&Rocket::abort, "Abort", {}, 0);
    eventReachedTarget = &signal<Rocket, void()>("ReachedTarget");
}

Rocket::Rocket() { setName("RocketPropulsion"); }

Rocket::~Rocket() { target.reset(); }

// The reached flag stays as it is: after an arrival, firing again raises no second signal until
// the target, offset or radius changes.
void Rocket::fire() {
    if (!Workspace::findWorkspace(this))
        throw std::runtime_error("Rocket:Fire may only be called when the Rocket is in the Workspace");
    static const Name& clientName = Name::declare("NetworkClient");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(this);
    // A NetworkClient service under the provider is what marks this side as a client.
    if (provider && provider->findServiceByName(clientName))
        throw std::runtime_error("Rocket:Fire may not be called from a client");
    fired = true;
}

void Rocket::abort() { fired = false; }

void Rocket::setTarget(PartInstance* part) {
    if (part == target.get())
        return;
    // The rocket shares ownership of its target, so the pointer stays valid for the force law even
    // if the part leaves the world.
    target = part ? std::static_pointer_cast<PartInstance>(shared_from(part)) : std::shared_ptr<PartInstance>();
    reachedTarget = false;
    raisePropertyChanged(propTarget);
}

V3D::Vector3 Rocket::targetPoint() const {
    return target ? target->getCoordinateFrame().pointToWorldSpace(targetOffset) : targetOffset;
}

void Rocket::applyForce(const BodyState& s, float dt) {
    if (!fired)
        return;
    Body* b = s.body;
    const float m = s.mass;
    const V3D::Vector3 d = targetPoint() - b->getCoordinateFrame().translation;
    // At the target itself there is no direction to it: only the thrust
    // direction steers then.
    const float distance = d.length();
    const V3D::Vector3 dir = distance > 0.0f ? d / distance : V3D::Vector3();

    V3D::Vector3 f = m * thrustP * d;
    const V3D::Vector3 v = s.root->getPV().velocity.linear;
    // Above the top speed the part of the force along the motion is dropped and a braking force is
    // added that would remove the excess within this substep. With mass 2, speed 40, limit 30 and
    // dt 0.01 that is 2 * 10 / 0.01 = 2000. A force that already slows the part is left alone. The
    // division is sound because the speed is above zero here.
    if (maxSpeed * maxSpeed < v.squaredLength()) {
        const V3D::Vector3 u = v / v.length();
        const float along = u.dot(f);
        if (along > 0.0f) {
            f = f - along * u;
            f = f - (m * (v - maxSpeed * u)) / dt;
        }
    }
    f = f - m * thrustD * v;
    // Taking off the force already summed makes the total equal the wanted thrust, as far as the
    // clamp below allows.
    f = f - b->getForce();
    for (int i = 0; i < 3; ++i)
        f[i] = flushDenormal(f[i]);
    f = clamp(f, V3D::Vector3(maxThrust, maxThrust, maxThrust));
    if (!addForce(b, f))
        return;

    // A thrust no longer than 0.001 counts as having no direction.
    const V3D::Vector3 t = f.squaredLength() > 0.000001f ? f / f.length() : V3D::Vector3();
    // At the default factor of 0.7 the aim is 0.3 of the thrust direction plus 0.7 of the target
    // direction.
    const V3D::Vector3 blend = t * (1.0f - cartoonFactor) + dir * cartoonFactor;
    const float blendLength = blend.length();
    // The two directions can cancel out, leaving nothing to turn toward; the negated test also
    // catches NaN.
    if (!(blendLength > 0.0f) || !isFinite(blend))
        return;
    const V3D::Vector3 h = blend / blendLength;

    b->refreshFromParent();
    const PV& pv = b->getPV();
    const V3D::Matrix3& r = pv.coordinateFrame.rotation;
    const V3D::Matrix3 rt = r.transpose();
    const V3D::Matrix3 moment = s.root->getMoment();
    const float mxx = moment[0][0];
    const float myy = moment[1][1];
    // The aim seen in the part's frame. Torque about x follows e.y and torque about y follows
    // -e.x, which swings the part's -z axis toward the aim; both are zero once that axis points
    // along it.
    const V3D::Vector3 e = rt * h;
    const V3D::Vector3 torque0 = b->getTorque();
    const V3D::Vector3 t0 = rt * torque0;
    const float a = e.y * mxx * turnP;
    const float c = -e.x * myy * turnP;
    float x = maxTorque.x * mxx > std::fabs(a - t0.x) ? a : t0.x + a;
    float y = maxTorque.y * myy > std::fabs(c - t0.y) ? c : t0.y + c;
    const V3D::Vector3 w = rt * pv.velocity.angular;
    x = x - turnD * mxx * w.x;
    y = y - turnD * myy * w.y;
    // Subtracting the torque already summed replaces it about the part's x and y, while t0.z
    // passes through and leaves the roll alone.
    addTorque(b, r * V3D::Vector3(x, y, t0.z) - torque0);
}

void Rocket::onEvent(RunService* source, const Stepped& event) {
    BodyMover::onEvent(source, event);
    PartInstance* p = getPart();
    if (!getWorld() || !p || !fired || reachedTarget)
        return;
    const V3D::Vector3 offset = p->getCoordinateFrame().translation - targetPoint();
    if (targetRadius * targetRadius >= offset.squaredLength()) {
        // Set before raising, so a handler that picks a new target keeps the cleared flag.
        reachedTarget = true;
        eventReachedTarget->raise(this);
    }
}

}  // namespace VNT
