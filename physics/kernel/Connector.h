// A force element of the kernel: contacts, joints, body movers and the
// character's hooks add their forces through it in every substep.
#pragma once

#include "physics/kernel/KernelIndex.h"

#include <cstdint>

namespace VNT {

class Body;

class Connector : public KernelIndex {
public:
    virtual ~Connector() = default;
    virtual void computeForce(float dt, bool throttling) = 0;
    virtual bool canThrottle() const { return true; }
    virtual bool isBroken() const { return false; }
    virtual Body* getBody(std::int32_t i) const { return nullptr; }
    virtual float potentialEnergy() const { return 0.0f; }
};

}  // namespace VNT
