// Drives the part's linear velocity toward a goal, within a force limit.
#pragma once

#include "core/DescribedCreatable.h"
#include "V3D/Vector3.h"
#include "world/movers/BodyMover.h"

namespace VNT {

extern const char sBodyVelocity[];

class BodyVelocity : public DescribedCreatable<BodyVelocity, BodyMover, sBodyVelocity> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    BodyVelocity();

    float getP() const { return p; }
    const V3D::Vector3& getMaxForce() const { return maxForce; }
    const V3D::Vector3& getVelocity() const { return velocity; }
    // The clamped force of the latest substep; zero before the first.
    const V3D::Vector3& getLastForce() const { return lastForce; }

    // A zero goal does not keep the assembly awake.
    bool keepAwake() const override;
    void applyForce(const BodyState& state, float dt) override;

private:
    float p = 1250.0f;
    V3D::Vector3 maxForce = V3D::Vector3(4000.0f, 4000.0f, 4000.0f);
    V3D::Vector3 velocity = V3D::Vector3(0.0f, 2.0f, 0.0f);
    V3D::Vector3 lastForce;
};

}  // namespace VNT
