// The base of the items a player carries in the backpack and picks by its
// slots (tools). It gives the backpack's panel the queries it asks of every
// item: whether it is held, what a click on its slot does, and how it goes
// back; and it gives a character the two answers that decide a pick-up:
// whether the item already held may be replaced and whether a player may
// take this one. An item may sit under anything and accepts any child.
#pragma once

#include "core/Instance.h"

namespace VNT {

class BackpackItem : public Instance {
public:
    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override { return true; }

    virtual bool isEquipped() const = 0;
    // The item's slot was clicked in the backpack.
    virtual void onBackpackClicked() = 0;
    // Puts the item back into the local player's backpack.
    virtual void returnToBackpack() = 0;
    // Asked of the item a character holds: may another item take its place?
    virtual bool canUnequip() const { return true; }
    // May the player pick this item up?
    virtual bool canBePickedUpBy(Instance* player) const { return true; }

protected:
    BackpackItem() = default;
};

}  // namespace VNT
