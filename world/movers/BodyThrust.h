// Adds a force fixed in the part's frame, acting at a point fixed in the part.
#pragma once

#include "core/DescribedCreatable.h"
#include "V3D/Vector3.h"
#include "world/movers/BodyMover.h"

namespace VNT {

extern const char sBodyThrust[];

class BodyThrust : public DescribedCreatable<BodyThrust, BodyMover, sBodyThrust> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    BodyThrust();

    const V3D::Vector3& getForce() const { return force; }
    const V3D::Vector3& getLocation() const { return location; }

    // A zero goal does not keep the assembly awake.
    bool keepAwake() const override;
    void applyForce(const BodyState& state, float dt) override;

private:
    V3D::Vector3 force = V3D::Vector3(0.0f, 1.0f, 0.0f);
    V3D::Vector3 location = V3D::Vector3(0.0f, 0.0f, 0.0f);
};

}  // namespace VNT
