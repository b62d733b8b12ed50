/*
 * Draws a key button from its image group. While enabled, a held key overrides the mouse state, so
 * the pressed image shows wherever the cursor is.
 */
#include "gui/widgets/ImageKeyButton.h"

namespace VNT {

ImageKeyButton::ImageKeyButton(Adorn* adorn, const std::string& name, std::int32_t keyCode)
    : KeyButton(name, keyCode), images(adorn, name) {}

V3D::Vector2 ImageKeyButton::getSize() const { return images.getImageSize(); }

void ImageKeyButton::render2d(Adorn* adorn) {
    if (isVisible())
        images.drawImage(adorn, isEnabled(), getRect(), held ? PRESSED : state);
}

}  // namespace VNT
