// The base of the items a player carries in the backpack and picks by its
// slots (tools and hopper bins). It gives the backpack bar the queries it
// asks of every item: whether it is selected (held), what a pick of its slot
// does, and how it goes back; its icon is the "TextureId" content. It gives
// a character the two answers that decide a pick-up: whether the item
// already held may be replaced and whether a player may take this one. An
// item may sit under anything and accepts any child.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/content/ContentId.h"

namespace VNT {

extern const char sBackpackItem[];

class BackpackItem : public DescribedNonCreatable<BackpackItem, Instance, sBackpackItem> {
public:
    static void registerClass();

    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override { return true; }

    // Selected: held by the character, or a bin's tool in use.
    virtual bool isEquipped() const = 0;
    // The item's slot was picked: select it, or deselect it when selected.
    virtual void onBackpackClicked() = 0;
    // Deselects the item: puts it back into the local player's backpack.
    virtual void returnToBackpack() = 0;
    // Whether its slot shows the usable look.
    virtual bool isUsable() const { return true; }
    // Asked of the item a character holds: may another item take its place?
    virtual bool canUnequip() const { return true; }
    // May the player pick this item up?
    virtual bool canBePickedUpBy(Instance* player) const { return true; }

    const TextureId& getTextureId() const { return textureId; }
    // Stores a different id, has the views redrawn and raises the change.
    void setTextureId(const TextureId& value);

protected:
    BackpackItem() = default;

private:
    TextureId textureId;
};

}  // namespace VNT
