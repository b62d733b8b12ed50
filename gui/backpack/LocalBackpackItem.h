// One slot of the local backpack bar: a square button showing an item's
// icon (or its name when the icon cannot be loaded) with the slot number.
// It holds the item weakly: a slot whose item is gone does nothing.
#pragma once

#include "characters/backpack/BackpackItem.h"
#include "core/DescribedCreatable.h"
#include "gui/widgets/Widget.h"
#include "gui/widgets/WidgetImageGroup.h"

#include <memory>

namespace VNT {

extern const char sLocalBackpackItem[];

class LocalBackpackItem : public DescribedCreatable<LocalBackpackItem, Widget, sLocalBackpackItem> {
public:
    static void registerClass();

    LocalBackpackItem();

    // One tenth of the 4:3 box's width, square.
    V3D::Vector2 getSize() const override;
    void render2d(Adorn* adorn) override;
    // Asks the bar to select the item at the next step.
    void onClick(const UserInputEvent& event) override;

    void setItem(const std::shared_ptr<BackpackItem>& value) { item = value; }
    std::shared_ptr<BackpackItem> getItem() const { return item.lock(); }
    // The slot's position among the bar's children.
    int getSlotIndex() const;

    // The square of a slot, shared with the starter pack's items.
    static float slotSide();

private:
    std::weak_ptr<BackpackItem> item;
    WidgetImageGroup images;
};

}  // namespace VNT
