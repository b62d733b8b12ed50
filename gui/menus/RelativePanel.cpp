/*
 * Places the panel inside the screen shrunk by its margin, then pushes a top-anchored one down
 * past the items given to stayBelow. Positions are worked out on each call, so an item that moves,
 * resizes or disappears counts at once.
 */
#include "gui/menus/RelativePanel.h"

#include "gui/items/GuiScreen.h"
#include "gui/items/RectPlacement.h"

#include <algorithm>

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
    float top = r.y0;
    if (yAnchor == RectPlacement::TOP)
        for (const Above& entry : above) {
            // An entry whose item is gone stays in the list and is skipped.
            const auto item = std::dynamic_pointer_cast<const GuiItem>(entry.item.lock());
            if (!item)
                continue;
            const V3D::Vector2 s = item->getSize();
            if (!(s.x > 0.0f && s.y > 0.0f))
                continue;
            const V3D::Rect2D o = item->getRect();
            // Items that merely touch the panel's columns do not push it. The largest demand wins:
            // bottoms at 40 and 90 with gaps of 5 give 95.
            if (o.x1 > r.x0 && o.x0 < r.x1)
                top = std::max(top, o.y1 + entry.gap);
        }
    return V3D::Vector2(r.x0, top);
}

void RelativePanel::stayBelow(GuiItem* item, float gap) {
    // The panel itself is refused, since its position would then depend on itself.
    if (item && item != this)
        above.push_back(Above{shared_from(item), gap});
}

}  // namespace VNT
