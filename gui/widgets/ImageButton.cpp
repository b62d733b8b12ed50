/*
 * Draws a verb button from its image group. The name argument names the widget, and picks the
 * image just when there is no verb.
 */
#include "gui/widgets/ImageButton.h"

#include "core/Name.h"
#include "world/model/Verb.h"

namespace VNT {

ImageButton::ImageButton(Adorn* adorn, Verb* verb, const std::string& name)
    : VerbWidget(verb), images(adorn, verb ? verb->getName().toString() : name) {
    setName(name);
}

V3D::Vector2 ImageButton::getSize() const { return images.getImageSize(); }

void ImageButton::render2d(Adorn* adorn) {
    if (isVisible())
        images.drawImage(adorn, isEnabled(), getRect(), state);
}

}  // namespace VNT
