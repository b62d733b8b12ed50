/*
 * Takes both the size and the face from one image group, mapping the base class's state to variant
 * 1 for hover, 2 for either open state and 0 for closed.
 */
#include "gui/menus/UnifiedImageWidget.h"

namespace VNT {

UnifiedImageWidget::UnifiedImageWidget(Adorn* adorn, const std::string& imageName) : images(adorn, imageName) {}

V3D::Vector2 UnifiedImageWidget::getSize() const { return images.getImageSize(); }

void UnifiedImageWidget::drawFace(Adorn* adorn) {
    const int s = getState();
    const int variant = s == CLOSED_HOVER ? 1 : (s == OPEN_HELD || s == OPEN) ? 2 : 0;
    images.drawImage(adorn, true, getRect(), variant);
}

}  // namespace VNT
