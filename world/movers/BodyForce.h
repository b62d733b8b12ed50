// Adds a constant world force at the assembly's centre of mass.
#pragma once

#include "core/DescribedCreatable.h"
#include "V3D/Vector3.h"
#include "world/movers/BodyMover.h"

namespace VNT {

extern const char sBodyForce[];

class BodyForce : public DescribedCreatable<BodyForce, BodyMover, sBodyForce> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    BodyForce();

    const V3D::Vector3& getForce() const { return force; }

    // A zero goal does not keep the assembly awake.
    bool keepAwake() const override;
    void applyForce(const BodyState& state, float dt) override;

private:
    V3D::Vector3 force = V3D::Vector3(0.0f, 1.0f, 0.0f);
};

}  // namespace VNT
