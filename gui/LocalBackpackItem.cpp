/*
 * Draws one numbered square of the backpack bar and passes clicks on to the bar. Each drawing
 * locks the weakly held item, then tries its icon, and falls back to the plain button face if
 * there is no item or no icon. The number comes from the slot's place among its parent's children,
 * so it follows as slots come and go.
 */
#include "gui/LocalBackpackItem.h"

#include "gui/GuiDraw.h"
#include "gui/GuiScreen.h"
#include "gui/LocalBackpack.h"

#include <string>

namespace VNT {

const char sLocalBackpackItem[] = "LocalBackpackItem";

void LocalBackpackItem::registerClass() {
    classDescriptor();
    creator();
}

LocalBackpackItem::LocalBackpackItem() { setName("LocalBackpackItem"); }

float LocalBackpackItem::slotSide() { return GuiScreen::percentToPixels(V3D::Vector2(10.0f, 10.0f)).x; }

V3D::Vector2 LocalBackpackItem::getSize() const {
    const float side = slotSide();
    return V3D::Vector2(side, side);
}

int LocalBackpackItem::getSlotIndex() const {
    const Instance* parent = getParent();
    return parent ? static_cast<int>(parent->indexOfChild(this)) : 0;
}

void LocalBackpackItem::drawNumber(Adorn* adorn, const V3D::Rect2D& r, int number) {
    const float w = r.x1 - r.x0;
    // A fifth of the slot's width, 2 in from the left and bottom edges: a slot from (100, 500) to
    // (200, 600) gets a box from (102, 578) to (122, 598).
    const V3D::Rect2D box(r.x0 + 2.0f, r.y1 - 2.0f - 0.2f * w, r.x0 + 2.0f + 0.2f * w, r.y1 - 2.0f);
    GuiDraw::rect(adorn, box, GuiColors::lightGrey());
    GuiDraw::text(adorn, std::to_string(number), V3D::Vector2((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f),
                  GuiScreen::scaledFontSize(12), V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f),
                  V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f), GuiDraw::X_CENTER, GuiDraw::Y_CENTER);
}

void LocalBackpackItem::render2d(Adorn* adorn) {
    const V3D::Rect2D r = getRect();
    const float f = static_cast<float>(GuiScreen::scaledFontSize(12));
    GuiDraw::rect(adorn, r, GuiColors::translucent());
    drawNumber(adorn, r, getSlotIndex() + 1);
    // The lock keeps the item alive until the drawing is done.
    const std::shared_ptr<BackpackItem> shown = item.lock();
    if (!shown) {
        drawPlain(adorn);
        return;
    }
    if (shown->isEquipped())
        GuiDraw::outline(adorn, r, 3.0f, V3D::Color4(0.0f, 1.0f, 0.0f, 1.0f));
    if (images.setImage(adorn, shown->getTextureId(), this)) {
        // The inset is taken from all four sides: with f at 12, a slot 100 wide leaves 76 for the
        // icon.
        images.drawImage(adorn, shown->isUsable(), V3D::Rect2D(r.x0 + f, r.y0 + f, r.x1 - f, r.y1 - f), state);
        return;
    }
    setName(shown->getName());
    drawPlain(adorn);
}

void LocalBackpackItem::onClick(const UserInputEvent& event) {
    if (auto* bar = dynamic_cast<LocalBackpack*>(getParent()))
        bar->requestSelect(this);
}

}  // namespace VNT
