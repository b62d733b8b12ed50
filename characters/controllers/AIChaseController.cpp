/*
 * Each step lets the base refresh the target, then steers by the target's position in the
 * controlled instance's own frame, or writes opposite treads to spin.
 */
#include "characters/controllers/AIChaseController.h"

#include "world/parts/PVInstance.h"

namespace VNT {

void AIChaseController::aiStep(float time) {
    think(time);
    const std::shared_ptr<PVInstance> self = getControlled();
    if (!self)
        return;
    if (const std::shared_ptr<PVInstance> chased = target.lock()) {
        steer(self->getLocation().pointToObjectSpace(chased->getLocation().translation));
        return;
    }
    // Throtle is not written here, so it keeps the value of the last steer.
    setValue(LeftTread, -1.0f);
    setValue(RightTread, 1.0f);
    setValue(Steer, 1.0f);
}

}  // namespace VNT
