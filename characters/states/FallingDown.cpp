/*
 * Starts the timer whose expiry leads to GettingUp, and signals true on entry and false on exit.
 */
#include "characters/states/FallingDown.h"

#include "characters/humanoid/Humanoid.h"

namespace VNT {
namespace HUMAN {

FallingDownState::FallingDownState(Humanoid* humanoid) : HumanoidState(humanoid) {
    timer = 3.0f;
    humanoid->fireFallingDown(true);
}

FallingDownState::~FallingDownState() { humanoid->fireFallingDown(false); }

}  // namespace HUMAN
}  // namespace VNT
