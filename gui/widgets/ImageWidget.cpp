/*
 * Draws a still image: the state passed on is fixed at NORMAL, so hovering or pressing changes
 * nothing on screen.
 */
#include "gui/widgets/ImageWidget.h"

namespace VNT {

ImageWidget::ImageWidget(Adorn* adorn, const std::string& name) : images(adorn, name) { setName(name); }

V3D::Vector2 ImageWidget::getSize() const { return images.getImageSize(); }

void ImageWidget::render2d(Adorn* adorn) {
    if (isVisible())
        images.drawImage(adorn, isEnabled(), getRect(), NORMAL);
}

}  // namespace VNT
