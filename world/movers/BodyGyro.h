// Turns the part toward a goal orientation with damping, within torque limits.
#pragma once

#include "core/DescribedCreatable.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"
#include "world/movers/BodyMover.h"

namespace VNT {

extern const char sBodyGyro[];

class BodyGyro : public DescribedCreatable<BodyGyro, BodyMover, sBodyGyro> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    BodyGyro();

    float getP() const { return p; }
    float getD() const { return d; }
    const V3D::Vector3& getMaxTorque() const { return maxTorque; }
    const V3D::CoordinateFrame& getCframe() const { return cframe; }
    void applyForce(const BodyState& state, float dt) override;

private:
    float p = 3000.0f;
    float d = 500.0f;
    V3D::Vector3 maxTorque = V3D::Vector3(400000.0f, 0.0f, 400000.0f);
    V3D::CoordinateFrame cframe = V3D::CoordinateFrame();
};

}  // namespace VNT
