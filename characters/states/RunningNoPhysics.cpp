/*
 * Fires the running signal with speed 0 on entry; all movement is left to the base class.
 */
#include "characters/states/RunningNoPhysics.h"

#include "characters/humanoid/Humanoid.h"

namespace VNT {
namespace HUMAN {

RunningNoPhysicsState::RunningNoPhysicsState(Humanoid* humanoid) : MovingNoPhysicsBase(humanoid) {
    humanoid->fireRunning(0.0f);
}

}  // namespace HUMAN
}  // namespace VNT
