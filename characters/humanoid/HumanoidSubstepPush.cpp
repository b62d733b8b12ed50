/*
 * Keeps the owning Humanoid registered with the kernel of at most one world, and passes each
 * substep to whatever state the owner has at that moment.
 */
#include "characters/humanoid/HumanoidSubstepPush.h"

#include "characters/humanoid/Humanoid.h"
#include "characters/states/HumanoidState.h"
#include "physics/kernel/Kernel.h"
#include "physics/World.h"

namespace VNT {

void HumanoidSubstepPush::moveTo(World* newWorld) {
    if (newWorld == world)
        return;
    if (world)
        world->getKernel()->removeRealTimeConnector(&owner);
    // Changed between leaving and joining, so each call goes to the right world's kernel.
    world = newWorld;
    if (world)
        world->getKernel()->insertRealTimeConnector(&owner);
}

void HumanoidSubstepPush::computeForce(float dt) {
    if (world)
        if (HUMAN::HumanoidState* state = owner.getState())
            state->kernelStep(dt);
}

}  // namespace VNT
