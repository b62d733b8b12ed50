#include "characters/controllers/KeyboardSecondaryController.h"

#include "world/interfaces/IUserInput.h"

namespace VNT {

float KeyboardSecondaryController::getValue(InputType input) const {
    IUserInput* keys = getUserInput();
    if (!keys)
        return 0.0f;
    // Right Shift answers even while Alt or Ctrl is held.
    if (input == UpDown)
        return keys->isKeyDown(IUserInput::KEY_RIGHT_SHIFT) ? 1.0f : 0.0f;
    return treadValue(*keys, input, 'w', 's', 'a', 'd');
}

}  // namespace VNT
