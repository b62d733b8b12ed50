/*
 * Draws a menu entry as an image whose variant follows the widget's state, and hides the chat
 * button unless there is both a local player and a NetworkClient service.
 */
#include "gui/UnifiedImageWidget.h"

#include "core/Name.h"
#include "core/ServiceProvider.h"
#include "world/interfaces/IPlayers.h"

namespace VNT {

UnifiedImageWidget::UnifiedImageWidget(Adorn* adorn, const std::string& imageName)
    : images(adorn, imageName) {}

V3D::Vector2 UnifiedImageWidget::getSize() const { return images.getImageSize(); }

void UnifiedImageWidget::drawFace(Adorn* adorn) {
    const int s = getState();
    // Variant 1 is hover, 2 covers both held and open, and 0 takes the remaining states.
    const int variant = s == CLOSED_HOVER ? 1 : (s == OPEN_HELD || s == OPEN) ? 2 : 0;
    images.drawImage(adorn, true, getRect(), variant);
}

bool ChatButton::isVisible() const {
    if (!IPlayers::findLocalPlayer(this))
        return false;
    const ServiceProvider* provider = ServiceProvider::findServiceProvider(this);
    return provider && provider->findServiceByName(Name::declare("NetworkClient"));
}

}  // namespace VNT
