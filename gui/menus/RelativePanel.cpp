#include "gui/menus/RelativePanel.h"

#include "gui/items/GuiScreen.h"
#include "gui/items/RectPlacement.h"

namespace VNT {

RelativePanel::RelativePanel(const Description& description)
    : xAnchor(description.xAnchor), yAnchor(description.yAnchor), margin(description.margin) {
    setName("RelativePanel");
    orientation = description.orientation;
    backgroundColor = description.backgroundColor;
}

V3D::Vector2 RelativePanel::getPosition() const {
    const float mx = margin.x;
    const float my = margin.y;
    const V3D::Rect2D screen(mx, my, GuiScreen::width - mx, GuiScreen::height - my);
    const V3D::Rect2D r = RectPlacement::placeInside(screen, getSize(), xAnchor, yAnchor);
    return V3D::Vector2(r.x0, r.y0);
}

}  // namespace VNT
