/*
 * Pushes the torso's root body up in each kernel substep, with a force that shrinks as the rise
 * nears its target speed, and pushes the floor down equally. Reaching that speed sets jumpDone,
 * which stops the push and lets the table lead to Freefall.
 */
#include "characters/states/Jumping.h"

#include "characters/humanoid/Humanoid.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

#include <algorithm>

namespace VNT {
namespace HUMAN {

JumpingState::JumpingState(Humanoid* humanoid) : FlyingState(humanoid) {
    timer = 0.5f;
    humanoid->fireJumping(true);
}

JumpingState::~JumpingState() { humanoid->fireJumping(false); }

void JumpingState::kernelStep(float dt) {
    if (jumpDone)
        return;
    Body* b = humanoid->getTorsoRootBody();
    const float push = b ? (50.0f - b->getPV().velocity.linear.y) * 5000.0f : 0.0f;
    if (!b || push <= 0.0f) {
        jumpDone = true;
        return;
    }
    Body* floor = floorRootBody();
    if (!floorPart || !floor)
        return;
    // The lesser mass scales the push, so a light floor is not struck with the character's full
    // weight.
    float f = push * std::min(b->getMass(), floor->getMass());
    const float already = b->getForce().y;
    if (f > already) {
        // Upward force already present counts toward the push, and just the shortfall is added.
        f -= already;
        b->accumulateForce(V3D::Vector3(0.0f, f, 0.0f));
        if (SimBody* s = floor->getSimBody())
            s->accumulateForceAtPoint(V3D::Vector3(0.0f, -f, 0.0f), floorPoint);
    }
}

}  // namespace HUMAN
}  // namespace VNT
