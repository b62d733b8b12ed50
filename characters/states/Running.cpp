/*
 * Each step runs the shared walk, restarts the 0.25 s timer on contact and fires the wanted speed
 * after a large change.
 */
#include "characters/states/Running.h"

#include "characters/humanoid/Humanoid.h"

namespace VNT {
namespace HUMAN {

void RunningState::step(float dt, Controller* controller) {
    RunningBase::step(dt, controller);
    if (isTouching())
        timer = 0.25f;
    if (speedChangedMuch())
        humanoid->fireRunning(desiredVelocity.length());
}

}  // namespace HUMAN
}  // namespace VNT
