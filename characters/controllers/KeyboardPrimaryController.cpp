#include "characters/controllers/KeyboardPrimaryController.h"

#include "world/interfaces/IUserInput.h"

namespace VNT {

float KeyboardPrimaryController::getValue(InputType input) const {
    IUserInput* keys = getUserInput();
    if (!keys)
        return 0.0f;
    // Space and the number keys answer even while Alt or Ctrl is held.
    switch (input) {
    case UpDown: return keys->isKeyDown(IUserInput::KEY_SPACE) ? 1.0f : 0.0f;
    case Action1:
    case Action2:
    case Action3:
    case Action4: return keys->isKeyDown('1' + (input - Action1)) ? 1.0f : 0.0f;
    case Action5: return keys->isKeyDown('3') ? 1.0f : keys->isKeyDown('4') ? -1.0f : 0.0f;
    default: return treadValue(*keys, input, 'u', 'j', 'h', 'k');
    }
}

}  // namespace VNT
