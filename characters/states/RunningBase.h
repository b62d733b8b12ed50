// The base of the states that walk on a floor (Running, Landed, Climbing):
// balance, turning toward the walk, a damped spring that holds the torso at
// its standing height, and the walking force, each pushing back on the
// floor.
#pragma once

#include "characters/states/Balancing.h"
#include "V3D/Vector3.h"

namespace VNT {
namespace HUMAN {

class RunningBase : public Balancing {
public:
    void step(float dt, Controller* controller) override;
    void kernelStep(float dt) override;
    float getTurnRate() const override { return turnRate; }
    bool armsCollide() const override { return false; }
    bool legsCollide() const override { return false; }

protected:
    explicit RunningBase(Humanoid* humanoid);

    V3D::Vector3 floorLinearVelocity;
    float floorRotationalVelocityY = 0.0f;
    V3D::Vector3 desiredVelocity;
    float turnRate = 0.0f;
    float desiredHeight = 0.0f;
};

}  // namespace HUMAN
}  // namespace VNT
