/*
 * Draws the inherited text centred in an opaque black strip, 20 units high, at the lower edge of
 * the viewport, with a fully transparent text outline.
 */
#include "world/effects/Hint.h"

#include "world/interfaces/Adorn.h"

namespace VNT {

const char sHint[] = "Hint";

void Hint::registerClass() {
    classDescriptor();
    creator();
}

void Hint::render2d(Adorn* adorn) {
    const V3D::Rect2D viewport = adorn->getViewport();
    const V3D::Rect2D bar(viewport.x0, viewport.y1 - 20.0f, viewport.x1, viewport.y1);
    adorn->rect2d(bar, V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f));
    drawCentredText(adorn, bar, getText(), V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace VNT
