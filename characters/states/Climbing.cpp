/*
 * Runs the RunningBase step, then signals the desired speed when it has more than doubled or
 * halved.
 */
#include "characters/states/Climbing.h"

#include "characters/humanoid/Humanoid.h"

namespace VNT {
namespace HUMAN {

void ClimbingState::step(float dt, Controller* controller) {
    RunningBase::step(dt, controller);
    if (speedChangedMuch())
        humanoid->fireClimbing(desiredVelocity.length());
}

}  // namespace HUMAN
}  // namespace VNT
