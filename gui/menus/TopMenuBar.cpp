/*
 * Lays out, draws and passes input to a bar's children without storing their positions. getSize
 * adds the sizes along the bar and takes the largest across it, while getChildPosition walks the
 * same list up to the child asked for. List order is therefore screen order, and a resized child
 * shifts those after it. The backing is painted before the children, but input reaches the
 * children before the bar.
 */
#include "gui/menus/TopMenuBar.h"

#include "gui/items/GuiDraw.h"
#include "gui/items/GuiScreen.h"
#include "world/interfaces/UserInputEvent.h"

#include <algorithm>

namespace VNT {

TopMenuBar::TopMenuBar(const std::string& name, int orientation, bool translucent) : orientation(orientation) {
    setName(name);
    if (translucent)
        backgroundColor = GuiColors::translucent();
}

V3D::Vector2 TopMenuBar::getSize() const {
    V3D::Vector2 s(0.0f, 0.0f);
    if (orientation != 0 && orientation != 1)
        return s;
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (const auto* item = dynamic_cast<const GuiItem*>(child.get())) {
                // Hidden children take up room too, unless their own getSize reports none.
                const V3D::Vector2 c = item->getSize();
                if (orientation == 0) {
                    s.x += c.x;
                    s.y = std::max(s.y, c.y);
                } else {
                    s.x = std::max(s.x, c.x);
                    s.y += c.y;
                }
            }
    return s;
}

V3D::Vector2 TopMenuBar::getChildPosition(const GuiItem* child) const {
    V3D::Vector2 p = getPosition();
    const V3D::Vector2 barSize = getSize();
    if (auto list = getChildren())
        for (const auto& c : *list) {
            const auto* item = dynamic_cast<const GuiItem*>(c.get());
            if (!item)
                continue;
            const V3D::Vector2 s = item->getSize();
            if (item == child) {
                // Centred across the bar: on y for a row, on x for a column.
                const int across = ((orientation + 1) % 2 + 2) % 2;
                // across is 1 for a row and 0 for a column; adding 2 before the second remainder
                // keeps it from being negative.
                if (across == 1)
                    p.y += (barSize.y - s.y) * 0.5f;
                else
                    p.x += (barSize.x - s.x) * 0.5f;
                return p;
            }
            // Each earlier item moves the point along the bar: after widths of 100 and 50 the
            // third child of a row starts 150 from the bar's left.
            if (orientation == 0)
                p.x += s.x;
            else if (orientation == 1)
                p.y += s.y;
        }
    // A child that is not in the list gets the point just past the last item.
    return p;
}

void TopMenuBar::render2d(Adorn* adorn) {
    if (!visible)
        return;
    // All four components are compared, so a colour with alpha 0 but some red is still drawn,
    // though handleInput treats that bar as clear.
    if (!(backgroundColor == V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f)))
        GuiDraw::rect(adorn, getRect(), backgroundColor);
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* item = dynamic_cast<GuiItem*>(child.get()))
                item->render2d(adorn);
}

GuiResponse TopMenuBar::handleInput(const UserInputEvent& event) {
    if (!visible)
        return GuiResponse();
    const GuiResponse r = GuiItem::handleInput(event);
    if (r.code != 0)
        return r;
    GuiResponse own;
    // Code 1 reports the event as used. Mouse moves over a painted bar are held back as well as
    // clicks.
    if (backgroundColor.a > 0.0f && event.isMouseEvent() && contains(getRect(), event))
        own.code = 1;
    return own;
}

}  // namespace VNT
