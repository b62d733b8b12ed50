/*
 * Steers a falling character: step samples the steering and walk input once per update, and each
 * kernel substep turns those stored targets into torque and force on the torso's root body. The
 * constructor stores the head and torso friction that the destructor puts back.
 */
#include "characters/states/Freefall.h"

#include "characters/humanoid/Humanoid.h"
#include "physics/Controller.h"
#include "physics/kernel/Body.h"
#include "world/parts/PartInstance.h"

#include <algorithm>

namespace VNT {
namespace HUMAN {

FreefallState::FreefallState(Humanoid* humanoid) : Balancing(humanoid, 300.0f, 50.0f) {
    humanoid->fireFreeFalling(true);
    if (PartInstance* head = humanoid->getHead()) {
        savedHeadFriction = head->getFriction();
        head->setFriction(0.0f);
    }
    if (PartInstance* torso = humanoid->getTorso()) {
        savedTorsoFriction = torso->getFriction();
        torso->setFriction(0.0f);
    }
}

FreefallState::~FreefallState() {
    humanoid->fireFreeFalling(false);
    if (PartInstance* head = humanoid->getHead())
        head->setFriction(savedHeadFriction);
    if (PartInstance* torso = humanoid->getTorso())
        torso->setFriction(savedTorsoFriction);
}

void FreefallState::step(float dt, Controller* controller) {
    targetYawRate = controller ? 6.0f * controller->getValue(Controller::Steer) : 0.0f;
    desiredVelocity = getDesiredVelocity();
}

void FreefallState::kernelStep(float dt) {
    Body* b = humanoid->getTorsoRootBody();
    if (!b)
        return;
    applyBalanceTorque();
    const float iy = b->getMoment().diagonal().y;
    // The torque already present, balance included, is subtracted so that the total meets the yaw
    // target unless the clamp cuts in; the balance call must therefore come first.
    float a = (targetYawRate - b->getPV().velocity.angular.y) * iy * 7500.0f - b->getTorque().y;
    a = std::min(120000.0f * iy, std::max(-120000.0f * iy, a));
    b->accumulateTorque(V3D::Vector3(0.0f, a, 0.0f));

    // Air control: horizontal only, nothing pushes on the ground.
    const V3D::Vector3 w = b->getPV().velocity.linear;
    // The cap limits acceleration, as the mass is multiplied in below: a gap of 0.8 studs/s
    // already reaches 1000.
    const float x = std::min(1000.0f, std::max(-1000.0f, (desiredVelocity.x - w.x) * 1250.0f));
    const float z = std::min(1000.0f, std::max(-1000.0f, (desiredVelocity.z - w.z) * 1250.0f));
    const float m = b->getMass();
    b->accumulateForce(V3D::Vector3(m * x, 0.0f, m * z));
}

}  // namespace HUMAN
}  // namespace VNT
