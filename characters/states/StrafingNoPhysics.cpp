/*
 * Brackets the kinematic walk with the strafing signal: true when the state is built, false when
 * it is destroyed.
 */
#include "characters/states/StrafingNoPhysics.h"

#include "characters/humanoid/Humanoid.h"

namespace VNT {
namespace HUMAN {

StrafingNoPhysicsState::StrafingNoPhysicsState(Humanoid* humanoid) : MovingNoPhysicsBase(humanoid) {
    humanoid->fireStrafing(true);
}

StrafingNoPhysicsState::~StrafingNoPhysicsState() { humanoid->fireStrafing(false); }

}  // namespace HUMAN
}  // namespace VNT
