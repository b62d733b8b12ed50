// Drives the part's position toward a goal with damping, within a force limit.
#pragma once

#include "core/DescribedCreatable.h"
#include "V3D/Vector3.h"
#include "world/movers/BodyMover.h"

namespace VNT {

extern const char sBodyPosition[];

class BodyPosition : public DescribedCreatable<BodyPosition, BodyMover, sBodyPosition> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    BodyPosition();

    float getP() const { return p; }
    float getD() const { return d; }
    const V3D::Vector3& getMaxForce() const { return maxForce; }
    const V3D::Vector3& getPosition() const { return position; }
    // The clamped force of the latest substep; zero before the first.
    const V3D::Vector3& getLastForce() const { return lastForce; }
    void applyForce(const BodyState& state, float dt) override;

private:
    float p = 10000.0f;
    float d = 1250.0f;
    V3D::Vector3 maxForce = V3D::Vector3(4000.0f, 4000.0f, 4000.0f);
    V3D::Vector3 position = V3D::Vector3(0.0f, 50.0f, 0.0f);
    V3D::Vector3 lastForce;
};

}  // namespace VNT
