/*
 * Draws a slot in two calls: drawSlot lays down the backing and number, then drawItem puts the
 * outline and icon on top. The icon group belongs to the caller, who passes it in again at each
 * drawing.
 */
#include "gui/backpack/BackpackItemFace.h"

#include "gui/items/GuiDraw.h"
#include "gui/items/GuiScreen.h"

#include <string>

namespace VNT {
namespace BackpackItemFace {

void drawSlot(Adorn* adorn, const V3D::Rect2D& r, int number, bool backing) {
    if (backing)
        GuiDraw::rect(adorn, r, GuiColors::translucent());
    if (number == 0)
        return;
    const float w = r.x1 - r.x0;
    // The box scales with the slot but its margin of 2 does not: a slot from (0, 400) to (80, 480)
    // gives (2, 462) to (18, 478).
    const V3D::Rect2D box(r.x0 + 2.0f, r.y1 - 2.0f - 0.2f * w, r.x0 + 2.0f + 0.2f * w, r.y1 - 2.0f);
    GuiDraw::rect(adorn, box, GuiColors::lightGrey());
    GuiDraw::text(adorn, std::to_string(number), V3D::Vector2((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f),
                  GuiScreen::scaledFontSize(12), V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f),
                  V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f), GuiDraw::X_CENTER, GuiDraw::Y_CENTER);
}

bool drawItem(Adorn* adorn, const V3D::Rect2D& r, const BackpackItem& item, WidgetImageGroup& images,
              const Instance* context, bool enabled, int state) {
    if (item.isEquipped())
        GuiDraw::outline(adorn, r, 3.0f, V3D::Color4(0.0f, 1.0f, 0.0f, 1.0f));
    // The outline may already be drawn by now; false leaves it in place and the caller adds the
    // name.
    if (!images.setImage(adorn, item.getTextureId(), context))
        return false;
    const float f = static_cast<float>(GuiScreen::scaledFontSize(12));
    images.drawImage(adorn, enabled, V3D::Rect2D(r.x0 + f, r.y0 + f, r.x1 - f, r.y1 - f), state);
    return true;
}

}  // namespace BackpackItemFace
}  // namespace VNT
