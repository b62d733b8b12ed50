// Drives the part's angular velocity toward a goal, within a torque limit.
#pragma once

#include "core/DescribedCreatable.h"
#include "V3D/Vector3.h"
#include "world/movers/BodyMover.h"

namespace VNT {

extern const char sBodyAngularVelocity[];

class BodyAngularVelocity : public DescribedCreatable<BodyAngularVelocity, BodyMover, sBodyAngularVelocity> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    BodyAngularVelocity();

    float getP() const { return p; }
    const V3D::Vector3& getMaxTorque() const { return maxTorque; }
    const V3D::Vector3& getAngularVelocity() const { return angularVelocity; }

    // A zero goal does not keep the assembly awake.
    bool keepAwake() const override;
    void applyForce(const BodyState& state, float dt) override;

private:
    float p = 1250.0f;
    V3D::Vector3 maxTorque = V3D::Vector3(4000.0f, 4000.0f, 4000.0f);
    V3D::Vector3 angularVelocity = V3D::Vector3(0.0f, 2.0f, 0.0f);
};

}  // namespace VNT
