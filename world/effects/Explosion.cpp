/*
 * Turns an object in the tree into a timed blast. Entering a service provider subscribes it to the
 * run service's steps; onEvent adds them up and, once past the delay, runs blast and takes the
 * object out of the tree. blast gathers nearby primitives from the contact manager, raises "Hit"
 * for their parts, then breaks joints and applies impulses. Handlers run in the middle of this and
 * may change the world, so parts are held weakly and checked again before each later use.
 * registerClass must have run first, as it fills the descriptors used here.
 */
#include "world/effects/Explosion.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "physics/collision/ContactManager.h"
#include "physics/geometry/Extents.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "world/effects/ForceField.h"
#include "world/interfaces/Adorn.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include "V3D/Array.h"

#include <cmath>
#include <memory>
#include <vector>

namespace VNT {

const char sExplosion[] = "Explosion";

namespace {

using namespace Reflection;

const PropertyDescriptor* propBlastRadius = nullptr;
// Filled by registerClass; blast uses it without a null check.
const SignalDesc<Explosion, void(std::shared_ptr<Instance>, float)>* eventHit = nullptr;

}  // namespace

const Reflection::SignalDesc<Explosion, void(std::shared_ptr<Instance>, float)>& Explosion::hitSignal() {
    return Reflection::registeredSignal(eventHit, "Hit");
}

void Explosion::registerClass() {
    classDescriptor();
    creator();
    propBlastRadius = &property<Explosion>("BlastRadius", "Data", &Explosion::getBlastRadius,
                                           &Explosion::setBlastRadius, PropertyFlags::Standard);
    property<Explosion>("BlastPressure", "Data", &Explosion::blastPressure, PropertyFlags::Standard);
    property<Explosion>("Position", "Data", &Explosion::position, PropertyFlags::Standard);
    eventHit = &signal<Explosion, void(std::shared_ptr<Instance>, float)>("Hit", {"part", "distance"});
}

Explosion::Explosion() { setName("Explosion"); }

Explosion::~Explosion() = default;

// 250 becomes 100 and -3 becomes 0. The comparison uses the clamped value, so going from 100 to
// 250 changes nothing and raises no notification.
void Explosion::setBlastRadius(float radius) {
    // A NaN radius is taken as 0 as well: it must never reach the query.
    const float clamped = radius >= 100.0f ? 100.0f : (radius > 0.0f ? radius : 0.0f);
    if (clamped == blastRadius)
        return;
    blastRadius = clamped;
    raisePropertyChanged(propBlastRadius);
}

// Listening follows the provider: the old run service lets go of this object before the new one
// takes it, so steps from a world it has left do not advance the clock.
void Explosion::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    if (oldProvider)
        if (RunService* runService = oldProvider->find<RunService>())
            runService->Notifier<RunService, Stepped>::removeListener(this);
    if (newProvider)
        if (RunService* runService = newProvider->find<RunService>())
            runService->Notifier<RunService, Stepped>::addListener(this);
}

void Explosion::onEvent(RunService*, const Stepped& event) {
    elapsed += event.step;
    // The limit is strict: with steps of 0.03 the sum passes 0.1 on the fourth step, at about
    // 0.12. The negated form also keeps waiting if the sum is NaN.
    if (!(elapsed > 0.1f))
        return;
    // Hit handlers and the removal below may drop the last reference.
    std::shared_ptr<Instance> self = shared_from(this);
    if (blastRadius > 0.0f)
        blast();
    // The clock is not reset after going off, so it is leaving the tree that keeps a further step
    // from blasting again.
    setParent(nullptr);
}

void Explosion::blast() {
    // Only the world of the workspace that holds the explosion is blasted; an
    // explosion anywhere else goes off without effect.
    Workspace* workspace = Workspace::findWorkspace(this);
    World* world = Workspace::findWorld(this);
    if (!workspace || !world)
        return;
    // A centre that is not finite would make the broadphase query unbounded.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    // The workspace (and with it the world) stays alive through the handlers.
    std::shared_ptr<Instance> keepWorkspace = shared_from(workspace);

    const float r = blastRadius;
    const V3D::Vector3 extent(r, r, r);
    V3D::Array<Primitive*> found;
    // The query is a cube of half-side r around the centre, not a sphere, so parts near its
    // corners are reached from farther away than r.
    world->getContactManager()->getPrimitivesTouchingExtents(Extents(position - extent, position + extent), nullptr,
                                                             found);
    // The reached parts, held weakly: a handler may remove or destroy any of
    // them before the blast reaches it.
    std::vector<std::weak_ptr<PartInstance>> reached;
    for (int i = 0; i < found.size(); ++i) {
        Primitive* p = found[i];
        // Large primitives are left out of the whole blast, "Hit" included: at a blast radius of
        // 4, anything with a radius of 8 or more is skipped.
        if (!(p->getRadius() < 2.0f * blastRadius))
            continue;
        PartInstance* part = PartInstance::fromPrimitive(p);
        // A primitive without a part gives an empty entry, whose lock yields null, so the loops
        // below pass over it.
        reached.push_back(part ? std::static_pointer_cast<PartInstance>(shared_from(part))
                               : std::shared_ptr<PartInstance>());
    }

    if (eventHit->hasHandlers(this))
        for (const std::weak_ptr<PartInstance>& w : reached)
            if (std::shared_ptr<PartInstance> part = w.lock()) {
                // Measured from the blast centre to the part's centre, not its surface, so it can
                // exceed the blast radius.
                const float distance = (part->getPrimitive()->getCoordinateFrame().translation - position).length();
                eventHit->raise(this, std::static_pointer_cast<Instance>(part), distance);
            }

    // With zero, negative or NaN pressure the blast only reports its hits: no joint breaks and
    // nothing is pushed.
    if (!(blastPressure > 0.0f))
        return;
    // A part a handler took out of this world is no longer blasted.
    auto stillHere = [world](const std::shared_ptr<PartInstance>& part) {
        return part && part->getPrimitive()->getWorld() == world;
    };
    for (const std::weak_ptr<PartInstance>& w : reached) {
        std::shared_ptr<PartInstance> part = w.lock();
        if (stillHere(part) && !ForceField::isProtected(part.get()))
            part->breakJoints();
    }
    // All joints are broken before the world is assembled once, so the pushes below act on bodies
    // as they stand after the break, not on the former assemblies.
    world->assemble();
    // Force fields are not asked here: protection keeps the joints, but a protected part is still
    // pushed.
    for (const std::weak_ptr<PartInstance>& w : reached) {
        std::shared_ptr<PartInstance> part = w.lock();
        if (!stillHere(part))
            continue;
        Primitive* p = part->getPrimitive();
        world->wakeAssembly(p, true);
        const V3D::Vector3 at = p->getCoordinateFrame().translation;
        const V3D::Vector3 d = at - position;
        // A part centred exactly on the blast has no direction and would divide by zero, so it is
        // pushed straight up.
        const V3D::Vector3 u = d == V3D::Vector3() ? V3D::Vector3(0.0f, 1.0f, 0.0f) : d / d.length();
        const float radius = p->getRadius();
        // The push grows with the square of the part's radius and does not fade with distance. At
        // pressure 500000, radius 1 gives about 110 and radius 2 about 439.
        const V3D::Vector3 impulse = u * blastPressure * (radius * radius) * kImpulseScale;
        SimBody* sim = p->getBody()->getRoot()->getSimBody();
        // An infinite pressure would carry infinities into the bodies.
        if (!sim || !std::isfinite(impulse.x) || !std::isfinite(impulse.y) || !std::isfinite(impulse.z))
            continue;
        sim->accumulateImpulseAtPoint(impulse, at);
        sim->refresh();
        // Spin is added about the push direction itself, scaled by half the radius: at radius 2 it
        // equals the impulse.
        sim->angularImpulse += impulse * 0.5f * radius;
    }
}

void Explosion::render3dAdorn(Adorn* adorn) {
    // The sphere below is centred on the origin, so this translation is what puts it at the blast
    // centre.
    adorn->setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Matrix3::identity(), position));
    adorn->explosion(V3D::Sphere(V3D::Vector3(), blastRadius), V3D::Color4(1.0f, 0.0f, 0.0f, 1.0f),
                     V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace VNT
