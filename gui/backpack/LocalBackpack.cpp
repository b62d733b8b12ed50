/*
 * Keeps a row of slots in step with the items the local player has, and turns a pick into calls on
 * those items. refresh compares currentItems with the slots, drops the stale ones and inserts the
 * new; it runs before input, drawing, stepping and selection by number, so each of these works on
 * current slots. A pick is only stored in pending, and update applies it after a refresh, which
 * clears it if the item has left.
 */
#include "gui/backpack/LocalBackpack.h"

#include "characters/backpack/Backpack.h"
#include "gui/backpack/LocalBackpackItem.h"
#include "gui/items/GuiRoot.h"
#include "gui/items/GuiScreen.h"
#include "world/interfaces/IPlayers.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/parts/ModelInstance.h"

#include <algorithm>
#include <functional>

namespace VNT {

const char sLocalBackpack[] = "LocalBackpack";

void LocalBackpack::registerClass() {
    classDescriptor();
    creator();
}

LocalBackpack::LocalBackpack() {
    setName("LocalBackpack");
    yAnchor = 1;
}

std::vector<std::shared_ptr<LocalBackpackItem>> LocalBackpack::getSlots() const {
    std::vector<std::shared_ptr<LocalBackpackItem>> slots;
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto slot = std::dynamic_pointer_cast<LocalBackpackItem>(child))
                slots.push_back(slot);
    return slots;
}

std::vector<std::shared_ptr<BackpackItem>> LocalBackpack::currentItems() const {
    std::vector<std::shared_ptr<BackpackItem>> items;
    // No local player gives an empty list, which makes refresh remove every slot.
    Instance* player = IPlayers::findLocalPlayer(this);
    if (!player)
        return items;
    if (Backpack* backpack = player->findFirstChildOfType<Backpack>())
        if (auto list = backpack->getChildren())
            for (const auto& child : *list)
                if (auto item = std::dynamic_pointer_cast<BackpackItem>(child))
                    items.push_back(item);
    // Walks the character recursively, so an item counts at any depth, even inside another item.
    // It is a std::function because the lambda has to call itself by name.
    const std::function<void(const Instance*)> collect = [&](const Instance* node) {
        if (auto list = node->getChildren())
            for (const auto& child : *list) {
                if (auto item = std::dynamic_pointer_cast<BackpackItem>(child))
                    items.push_back(item);
                collect(child.get());
            }
    };
    if (const ModelInstance* character = IPlayers::findLocalCharacter(this))
        collect(character);
    return items;
}

void LocalBackpack::insert(const std::shared_ptr<BackpackItem>& item) {
    const std::shared_ptr<LocalBackpackItem> slot = Creatable<Instance>::createInstance<LocalBackpackItem>();
    slot->setParent(this);
    const std::vector<std::shared_ptr<LocalBackpackItem>> slots = getSlots();
    const int a = static_cast<int>(slots.size()) - 1;
    // The new slot is appended at the end, then items shift right to open the gap. With A B C, B
    // leaving sets reuseIndex to 1; inserting D gives a = 2 and c = 1, so C moves to slot 2 and D
    // takes slot 1: A D C. The min covers a bar that has since become shorter than the remembered
    // index.
    const int c = reuseIndex < 0 ? a : std::min(a, reuseIndex);
    for (int i = a; i > c; --i)
        slots[i]->setItem(slots[i - 1]->getItem());
    slots[c]->setItem(item);
    reuseIndex = -1;
}

void LocalBackpack::refresh() {
    const std::vector<std::shared_ptr<BackpackItem>> items = currentItems();
    // Slots whose item left (or is gone) go; the last one's place is taken
    // by the next new item.
    for (const auto& slot : getSlots()) {
        // getSlots built a list of its own, so detaching slots here does not disturb the loop.
        const std::shared_ptr<BackpackItem> item = slot->getItem();
        if (item && std::find(items.begin(), items.end(), item) != items.end())
            continue;
        // Read before the slot is detached, since getSlotIndex returns 0 without a parent.
        reuseIndex = slot->getSlotIndex();
        slot->setParent(nullptr);
        if (item && pending.lock() == item)
            pending.reset();
    }
    for (const auto& item : items) {
        bool shown = false;
        // The slots are fetched anew for each item because insert changes them; an item listed
        // twice still gets one slot.
        for (const auto& slot : getSlots())
            if (slot->getItem() == item) {
                shown = true;
                break;
            }
        if (!shown)
            insert(item);
    }
}

void LocalBackpack::update() {
    refresh();
    applyPendingSelection();
}

bool LocalBackpack::selectSlot(int n) {
    refresh();
    const std::vector<std::shared_ptr<LocalBackpackItem>> slots = getSlots();
    if (n < 1 || n > static_cast<int>(slots.size()))
        return false;
    requestSelect(slots[n - 1].get());
    return true;
}

// A null slot, or one whose item is gone, clears an earlier request.
void LocalBackpack::requestSelect(LocalBackpackItem* slot) { pending = slot ? slot->getItem() : nullptr; }

void LocalBackpack::applyPendingSelection() {
    const std::shared_ptr<BackpackItem> picked = pending.lock();
    if (!picked)
        return;
    // Cleared before the items are called, so one request is applied once even if a call leads
    // back here.
    pending.reset();
    for (const auto& slot : getSlots()) {
        const std::shared_ptr<BackpackItem> item = slot->getItem();
        if (item && item != picked)
            item->returnToBackpack();
    }
    picked->onBackpackClicked();
}

GuiTarget::Response LocalBackpack::processInput(const UserInputEvent& event) {
    if (event.isMouseEvent())
        GuiScreen::setFromView(event.viewWidth, event.viewHeight);
    refresh();
    return RelativePanel::processInput(event);
}

void LocalBackpack::render2d(Adorn* adorn) {
    // The screen size goes first, since the slots take their side from GuiScreen.
    GuiRoot::takeScreenSize(adorn);
    refresh();
    RelativePanel::render2d(adorn);
}

}  // namespace VNT
