/*
 * Turns mouse presses into key state in the input source, and key events into the held flag that a
 * subclass can draw.
 */
#include "gui/widgets/KeyButton.h"

#include "world/interfaces/UserInputEvent.h"

namespace VNT {

KeyButton::KeyButton(const std::string& name, std::int32_t keyCode) : keyCode(keyCode) { setName(name); }

GuiResponse KeyButton::handleInput(const UserInputEvent& event) {
    if (event.type == UserInputEvent::KEY_DOWN && event.key == keyCode)
        held = true;
    else if (event.type == UserInputEvent::KEY_UP && event.key == keyCode)
        held = false;
    // The base class ignores key events and calls the two button hooks below on mouse presses and
    // releases.
    return Widget::handleInput(event);
}

void KeyButton::onButtonDown(const UserInputEvent& event) {
    if (event.source)
        event.source->setKeyDown(keyCode, true);
}

void KeyButton::onButtonUp(const UserInputEvent& event) {
    if (event.source)
        event.source->setKeyDown(keyCode, false);
}

}  // namespace VNT
