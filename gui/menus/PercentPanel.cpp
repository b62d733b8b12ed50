/*
 * Computes the corner from the current screen size on each call: the offset is scaled by the 4:3
 * box but measured from the edges of the whole screen.
 */
#include "gui/menus/PercentPanel.h"

#include "gui/items/GuiScreen.h"
#include "gui/items/RectPlacement.h"

namespace VNT {

PercentPanel::PercentPanel(int xAnchor, int yAnchor, float offsetX, float offsetY)
    : xAnchor(xAnchor), yAnchor(yAnchor), offset(offsetX, offsetY) {}

V3D::Vector2 PercentPanel::getPosition() const {
    const V3D::Vector2 o = GuiScreen::percentToPixels(offset);
    return RectPlacement::offsetFromEdge(V3D::Rect2D(0.0f, 0.0f, GuiScreen::width, GuiScreen::height), o, xAnchor,
                                         yAnchor);
}

}  // namespace VNT
