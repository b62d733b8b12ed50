/*
 * Balances with a far stiffer spring than Freefall, 5000 against 300, and signals its start and
 * end.
 */
#include "characters/states/GettingUp.h"

#include "characters/humanoid/Humanoid.h"

namespace VNT {
namespace HUMAN {

GettingUpState::GettingUpState(Humanoid* humanoid) : Balancing(humanoid, 5000.0f, 300.0f) {
    humanoid->fireGettingUp(true);
}

GettingUpState::~GettingUpState() { humanoid->fireGettingUp(false); }

}  // namespace HUMAN
}  // namespace VNT
