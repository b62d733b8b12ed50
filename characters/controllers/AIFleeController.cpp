/*
 * Steers by the negated offset, so a target straight ahead at (0, 0, -5) becomes (0, 0, 5) and
 * causes a pivot without throttle.
 */
#include "characters/controllers/AIFleeController.h"

#include "world/parts/PVInstance.h"

namespace VNT {

void AIFleeController::aiStep(float time) {
    think(time);
    const std::shared_ptr<PVInstance> self = getControlled();
    if (!self)
        return;
    if (const std::shared_ptr<PVInstance> fled = target.lock())
        steer(-self->getLocation().pointToObjectSpace(fled->getLocation().translation));
}

}  // namespace VNT
