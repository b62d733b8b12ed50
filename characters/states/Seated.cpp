/*
 * Ties the seated signal to the state's lifetime, true on construction and false on destruction,
 * and permits throttling meanwhile.
 */
#include "characters/states/Seated.h"

#include "characters/humanoid/Humanoid.h"

namespace VNT {
namespace HUMAN {

SeatedState::SeatedState(Humanoid* humanoid) : HumanoidState(humanoid) {
    humanoid->fireSeated(true);
    setPartsCanThrottle(true);
}

SeatedState::~SeatedState() { humanoid->fireSeated(false); }

}  // namespace HUMAN
}  // namespace VNT
