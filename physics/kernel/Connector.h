// A force element of the kernel: contacts, joints, body movers and the
// character's hooks add their forces through it in every substep.
#pragma once

#include "physics/kernel/KernelIndex.h"

#include <cstdint>

namespace VNT {

class Body;

class Connector : public KernelIndex {
public:
    // The kinds the kernel evaluates without a virtual call, in a tight loop;
    // every other connector is Generic and goes through computeForce.
    enum Kind : std::uint8_t { Generic = 0, Contact = 1 };

    Connector() = default;
    virtual ~Connector() = default;
    // Adds this substep's forces (to points, or to the bodies' force sums)
    // and moves no body and changes no velocity: the kernel computes the
    // contact connectors of a substep ahead of the others, and adds every
    // force in list order.
    virtual void computeForce(float dt, bool throttling) = 0;
    virtual bool canThrottle() const { return true; }
    // Whether computeForce, in a throttled substep, may read the force sums
    // of a body whose root may wait. The kernel then clears those sums in
    // every substep; otherwise it clears them once, in the step's last
    // substep, since nothing reads them before.
    virtual bool readsWaitingForces() const { return true; }
    // Whether the waiting bodies' force sums computeForce reads are only
    // those of its own bodies' roots (getBody(0) and getBody(1)): the
    // kernel then clears only those in every substep.
    virtual bool readsOnlyItsBodiesForces() const { return false; }
    virtual bool isBroken() const { return false; }
    virtual Body* getBody(std::int32_t i) const { return nullptr; }
    virtual float potentialEnergy() const { return 0.0f; }

    Kind getKind() const { return kind; }

protected:
    explicit Connector(Kind kind) : kind(kind) {}

private:
    Kind kind = Generic;
};

}  // namespace VNT
