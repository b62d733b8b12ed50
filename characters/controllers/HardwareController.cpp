/*
 * Computes an input value from the keys held at the moment of the call and stores nothing between
 * calls. The derived keyboard controllers fetch the input, answer 0 when it is null, and otherwise
 * pass it on with their own four keys.
 */
#include "characters/controllers/HardwareController.h"

#include "characters/controllers/ControllerService.h"
#include "world/interfaces/IUserInput.h"

namespace VNT {

IUserInput* HardwareController::getUserInput() const { return service ? service->getUserInput() : nullptr; }

float HardwareController::treadValue(IUserInput& input, InputType type, int forward, int back, int left, int right) {
    if (type != LeftTread && type != RightTread && type != Steer && type != Throtle)
        return 0.0f;
    if (input.isKeyDown(IUserInput::KEY_RIGHT_ALT) || input.isKeyDown(IUserInput::KEY_LEFT_ALT) ||
        input.isKeyDown(IUserInput::KEY_RIGHT_CTRL) || input.isKeyDown(IUserInput::KEY_LEFT_CTRL))
        return 0.0f;
    const bool f = input.isKeyDown(forward);
    const bool b = input.isKeyDown(back);
    const bool l = input.isKeyDown(left);
    const bool r = input.isKeyDown(right);
    switch (type) {
    // Forward with left gives left 0 and right 1, a wide turn; left alone gives -1 and 1, a pivot.
    // Forward wins over back.
    case LeftTread:
        if ((f && !l) || (r && !b) || (f && r))
            return 1.0f;
        return (b && !r) || (l && !f) || (b && l) ? -1.0f : 0.0f;
    case RightTread:
        if ((f && !r) || (l && !b) || (f && l))
            return 1.0f;
        return (b && !l) || (r && !f) || (b && r) ? -1.0f : 0.0f;
    case Steer: return l ? 1.0f : r ? -1.0f : 0.0f;
    default: return f ? 1.0f : b ? -1.0f : 0.0f;
    }
}

}  // namespace VNT
