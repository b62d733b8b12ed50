// The bar of numbered item slots at the bottom of the game screen: one slot
// for each item of the local player's backpack and each item the player's
// character holds. Picking a slot (a click or the keys 1 to 9) deselects
// every other item and toggles the picked one at the next step. An item
// keeps its slot while it moves between backpack and character; a new item
// takes the place of the last one that left, or goes to the end.
#pragma once

#include "characters/backpack/BackpackItem.h"
#include "core/DescribedCreatable.h"
#include "core/Service.h"
#include "gui/menus/RelativePanel.h"
#include "world/interfaces/ILocalBackpack.h"

#include <memory>
#include <vector>

namespace VNT {

class LocalBackpackItem;

extern const char sLocalBackpack[];

class LocalBackpack : public DescribedCreatable<LocalBackpack, RelativePanel, sLocalBackpack>,
                      public Service,
                      public ILocalBackpack {
public:
    static void registerClass();

    LocalBackpack();

    bool askSetParent(const Instance* parent) const override { return true; }

    // Once per step: the slots follow the items, then the pending pick is
    // applied.
    void update() override;
    // Slot n counted from 1; false (nothing done) beyond the last slot.
    bool selectSlot(int n) override;
    // The slot's item is picked at the next step; a later request replaces
    // it.
    void requestSelect(LocalBackpackItem* slot);
    void applyPendingSelection();
    // Brings the slots in line with the local player's items.
    void refresh();

    std::vector<std::shared_ptr<LocalBackpackItem>> getSlots() const;

    Response processInput(const UserInputEvent& event) override;
    void render2d(Adorn* adorn) override;

private:
    // The items the bar shows: the backpack's, then the character's.
    std::vector<std::shared_ptr<BackpackItem>> currentItems() const;
    void insert(const std::shared_ptr<BackpackItem>& item);

    std::weak_ptr<BackpackItem> pending;
    int reuseIndex = -1;
};

}  // namespace VNT
