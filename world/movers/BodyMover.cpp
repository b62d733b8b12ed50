#include "world/movers/BodyMover.h"

#include "core/ServiceProvider.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/World.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <cmath>

namespace VNT {

// A mover leaves its parent (and so its kernel) before it is destroyed; a
// tree destroyed whole has lost its world first, so nothing is touched here.
BodyMover::~BodyMover() = default;

bool BodyMover::askSetParent(const Instance* parent) const {
    return dynamic_cast<const PartInstance*>(parent) != nullptr;
}

Body* BodyMover::getBody(std::int32_t i) const {
    if (i != 0)
        return nullptr;
    std::shared_ptr<PartInstance> p = part.lock();
    return p ? p->getPrimitive()->getBody() : nullptr;
}

void BodyMover::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    if (event.instance == this) {
        auto* newPart = dynamic_cast<PartInstance*>(event.newParent);
        part = newPart ? std::static_pointer_cast<PartInstance>(shared_from(newPart)) : std::weak_ptr<PartInstance>();
    }
    World* target = part.expired() ? nullptr : Workspace::findWorld(this);
    drivenPart = target ? part.lock().get() : nullptr;
    if (target == world)
        return;
    if (world)
        world->getKernel()->removeRealTimeConnector(this);
    world = target;
    if (world)
        world->getKernel()->insertRealTimeConnector(this);
}

void BodyMover::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    // Leaving only looks the run service up: a game being torn down gets no
    // new service from its departing movers.
    if (oldProvider)
        if (RunService* runService = oldProvider->find<RunService>())
            runService->Notifier<RunService, Stepped>::removeListener(this);
    if (newProvider)
        newProvider->create<RunService>()->Notifier<RunService, Stepped>::addListener(this);
}

void BodyMover::onEvent(RunService*, const Stepped&) {
    std::shared_ptr<PartInstance> p = part.lock();
    if (world && p && keepAwake())
        world->wakeAssembly(p->getPrimitive(), true);
}

void BodyMover::computeForce(float dt, bool throttling) {
    // Registration requires a living part, which the workspace keeps alive
    // while the mover is registered.
    PartInstance* p = drivenPart;
    if (!p)
        return;
    BodyState s;
    s.body = p->getPrimitive()->getBody();
    s.body->refreshFromParent();
    s.root = s.body->getRoot();
    // A throttled substep drops the forces of a root that may wait and
    // moves it not: the law's work would be lost.
    if (throttling && s.root->getCanThrottle())
        return;
    s.mass = s.root->getMass();
    applyForce(s, dt);
}

bool BodyMover::isFinite(const V3D::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool BodyMover::addForce(Body* body, const V3D::Vector3& force) {
    if (!isFinite(force))
        return false;
    body->accumulateForce(force);
    return true;
}

bool BodyMover::addTorque(Body* body, const V3D::Vector3& torque) {
    if (!isFinite(torque))
        return false;
    body->accumulateTorque(torque);
    return true;
}

V3D::Vector3 BodyMover::clamp(const V3D::Vector3& v, const V3D::Vector3& limit) {
    V3D::Vector3 r;
    for (int i = 0; i < 3; ++i) {
        const float c = v[i];
        const float l = limit[i];
        r[i] = c <= -l ? -l : (c >= l ? l : c);
    }
    return r;
}

bool BodyMover::countsAsZero(float a) { return a == 0.0f || std::fabs(a) <= (std::fabs(a) + 1.0f) * 0.00001f; }

}  // namespace VNT
