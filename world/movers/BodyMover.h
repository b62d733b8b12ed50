// The common base of the body movers: an instance put directly under a part
// that acts on the part's assembly through a force law the kernel runs in
// every substep. While its part lies in a workspace the mover is one of that
// world's real-time connectors; while it is in a game it wakes the part's
// assembly on every Stepped event so a driven assembly never falls asleep.
#pragma once

#include "core/Instance.h"
#include "core/Notifier.h"
#include "physics/kernel/Connector.h"
#include "world/model/RunService.h"

#include "V3D/Vector3.h"

#include <memory>

namespace VNT {

class Body;
class PartInstance;
class ServiceProvider;
class World;

class BodyMover : public Instance, public Connector, public Listener<RunService, Stepped> {
public:
    ~BodyMover() override;

    // Only a part may hold a mover.
    bool askSetParent(const Instance* parent) const override;
    // Whether the Stepped event wakes the part's assembly.
    virtual bool keepAwake() const { return true; }

    // Connector: the force law on the part's assembly, while the part lives.
    void computeForce(float dt, bool throttling) final;
    // Connector: the body of the part on side 0, null otherwise.
    bool canThrottle() const override { return true; }
    // computeForce leaves a root that waits before reading its forces.
    bool readsWaitingForces() const override { return false; }
    bool isBroken() const override { return false; }
    Body* getBody(std::int32_t i) const override;
    float potentialEnergy() const override { return 0.0f; }

    // The wake.
    void onEvent(RunService* source, const Stepped& event) override;

    // The world whose kernel holds the mover, or null.
    World* getWorld() const { return world; }
    PartInstance* getPart() const { return part.lock().get(); }

protected:
    BodyMover() = default;

    void onAncestorChanged(const AncestorChanged& event) override;
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

    // What every force law reads of the part's body: b brought up to date,
    // its root and the root's mass.
    struct BodyState {
        Body* body;
        Body* root;
        float mass;
    };
    // The class's force law for one substep of dt seconds.
    virtual void applyForce(const BodyState& state, float dt) = 0;

    // Adds to the root's sums only what is finite: a property set to a
    // non-finite value must never reach the integration (and from there
    // every peer). Each answers whether it added.
    static bool addForce(Body* body, const V3D::Vector3& force);
    static bool addTorque(Body* body, const V3D::Vector3& torque);
    static bool isFinite(const V3D::Vector3& v);
    // Each component of v held within ±limit (component by component).
    static V3D::Vector3 clamp(const V3D::Vector3& v, const V3D::Vector3& limit);
    // A limit that the gyro and the rocket count as zero.
    static bool countsAsZero(float a);

private:
    World* world = nullptr;
    std::weak_ptr<PartInstance> part;
    // The part while the mover is in its world's kernel: the workspace
    // holds it (through its ancestors) all that time, so the force law,
    // run every substep, reads it without locking the weak pointer.
    PartInstance* drivenPart = nullptr;
};

}  // namespace VNT
