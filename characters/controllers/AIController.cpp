/*
 * Chooses a target from time to time and turns a direction into stored input values. A derived
 * step calls think first and then steer with an offset in the controlled instance's own frame; the
 * results wait in the values array until getValue reads them.
 */
#include "characters/controllers/AIController.h"

#include "platform/win/CRuntime.h"
#include "world/parts/PVInstance.h"

#include <cmath>

namespace VNT {

AIController::AIController(Instance* controlled) : SteppingController(controlled) { values[Constant] = 1.0f; }

float AIController::getValue(InputType input) const { return input >= 0 && input < valueCount ? values[input] : 0.0f; }

void AIController::think(float time) {
    if (nextThinkTime > time)
        return;
    // 2 / 32767: a 15-bit random draw spreads the next choice over two
    // seconds.
    nextThinkTime = time + 1.0f + static_cast<float>(win::crt_rand()) * 0.00006103702f;
    // The next time is already set, so a pass that ends early or finds nobody also waits one to
    // three seconds before the next try.
    const std::shared_ptr<PVInstance> self = getControlled();
    if (!self)
        return;
    Instance* top = PVInstance::getTopPVInstance(self.get());
    const V3D::Vector3 p = self->getLocation().translation;
    auto list = top->getChildren();
    if (!list)
        return;
    PVInstance* nearest = nullptr;
    float nearestDistance = 1e20f;
    for (const auto& child : *list) {
        auto* candidate = dynamic_cast<PVInstance*>(child.get());
        if (!candidate || candidate == self.get())
            continue;
        Controller* controller = candidate->getController();
        if (!controller->isActive() || !candidate->isControllable() ||
            controller->getControllerType() == getControllerType())
            continue;
        // A position that is not finite gives no number to compare and is
        // never chosen.
        const float distance = (candidate->getLocation().translation - p).length();
        // Strictly less, so of two candidates at the same distance the earlier child wins.
        if (distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    if (nearest)
        target = std::static_pointer_cast<PVInstance>(shared_from(nearest));
}

void AIController::steer(const V3D::Vector3& v) {
    if (!v.isFinite())
        return;
    // 0 straight ahead (-Z), positive to the left.
    const float theta = std::atan2(-v.x, -v.z);
    // The limits are 0.4 and 0.15 of pi, 72 and 27 degrees: beyond 72 the treads oppose and it
    // pivots, between them one tread stops, within 27 both run. For v = (-1, 0, -1) theta is
    // 0.785, giving left 0, right 0.9, Steer 0.25 and Throtle 0.9.
    float left, right;
    if (theta > 1.2566371f) {
        left = -0.9f;
        right = 0.9f;
    } else if (theta > 0.4712389f) {
        left = 0.0f;
        right = 0.9f;
    } else if (theta >= -0.4712389f) {
        left = 0.9f;
        right = 0.9f;
    } else if (theta >= -1.2566371f) {
        left = 0.9f;
        right = 0.0f;
    } else {
        left = 0.9f;
        right = -0.9f;
    }
    values[LeftTread] = left;
    values[RightTread] = right;
    values[Steer] = theta * 0.31830987f;
    // A target level with or behind the instance gives no throttle, only turning.
    values[Throtle] = v.z < 0.0f ? 0.9f : 0.0f;
}

}  // namespace VNT
