/*
 * Joins an on-screen button to a keyboard key in both directions. Pressing the widget sets the key
 * down in the event's source and letting go sets it up again, while key events with the same code
 * set the held flag, which makes the image variant look pressed.
 */
#include "gui/KeyButton.h"

#include "world/interfaces/UserInputEvent.h"

namespace VNT {

KeyButton::KeyButton(const std::string& name, std::int32_t keyCode) : keyCode(keyCode) { setName(name); }

GuiResponse KeyButton::handleInput(const UserInputEvent& event) {
    if (event.type == UserInputEvent::KEY_DOWN && event.key == keyCode)
        held = true;
    else if (event.type == UserInputEvent::KEY_UP && event.key == keyCode)
        held = false;
    // The key event is only noted above; the base widget still gets it and decides the response.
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

ImageKeyButton::ImageKeyButton(Adorn* adorn, const std::string& name, std::int32_t keyCode)
    : KeyButton(name, keyCode), images(adorn, name) {}

V3D::Vector2 ImageKeyButton::getSize() const { return images.getImageSize(); }

void ImageKeyButton::render2d(Adorn* adorn) {
    // A held key takes precedence over the widget's own state.
    if (isVisible())
        images.drawImage(adorn, isEnabled(), getRect(), held ? PRESSED : state);
}

}  // namespace VNT
