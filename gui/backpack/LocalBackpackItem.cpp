/*
 * Connects a slot to its bar and to the shared slot drawing. Drawing goes in layers: drawSlot,
 * then drawItem, then the plain face when the item is gone or has no icon. A click does no more
 * than hand the slot to the parent bar, which acts on it later.
 */
#include "gui/backpack/LocalBackpackItem.h"

#include "gui/backpack/BackpackItemFace.h"
#include "gui/backpack/LocalBackpack.h"
#include "gui/items/GuiScreen.h"

#include <string>

namespace VNT {

const char sLocalBackpackItem[] = "LocalBackpackItem";

void LocalBackpackItem::registerClass() {
    classDescriptor();
    creator();
}

LocalBackpackItem::LocalBackpackItem() { setName("LocalBackpackItem"); }

// Both sides use the horizontal tenth, so the slot stays square whatever the screen's proportions.
float LocalBackpackItem::slotSide() { return GuiScreen::percentToPixels(V3D::Vector2(10.0f, 10.0f)).x; }

V3D::Vector2 LocalBackpackItem::getSize() const {
    const float side = slotSide();
    return V3D::Vector2(side, side);
}

int LocalBackpackItem::getSlotIndex() const {
    const Instance* parent = getParent();
    // Without a parent the result is 0, the same as for the first child.
    return parent ? static_cast<int>(parent->indexOfChild(this)) : 0;
}

void LocalBackpackItem::render2d(Adorn* adorn) {
    const V3D::Rect2D r = getRect();
    BackpackItemFace::drawSlot(adorn, r, getSlotIndex() + 1, true);
    const std::shared_ptr<BackpackItem> shown = item.lock();
    if (!shown) {
        drawPlain(adorn);
        return;
    }
    if (BackpackItemFace::drawItem(adorn, r, *shown, images, this, shown->isUsable(), state))
        return;
    // The plain face shows the widget's name, so the item's name is copied in first.
    setName(shown->getName());
    drawPlain(adorn);
}

void LocalBackpackItem::onClick(const UserInputEvent& event) {
    if (auto* bar = dynamic_cast<LocalBackpack*>(getParent()))
        bar->requestSelect(this);
}

}  // namespace VNT
