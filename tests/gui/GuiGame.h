// A solo game with a local player and the GUI installed: the starter pack's
// hopper bins are copied into the player's backpack, and the bar is the
// data model's own.
#pragma once

#include "characters/backpack/Backpack.h"
#include "characters/backpack/HopperBin.h"
#include "characters/backpack/StarterPackService.h"
#include "core/Name.h"
#include "core/Security.h"
#include "gui/backpack/LocalBackpack.h"
#include "gui/backpack/LocalBackpackItem.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "world/model/DataModel.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace test {

// The members depend on each other in order: the bins must be in the starter pack before
// rebuildBackpack runs, because that is what copies them to the player.
struct GuiGame {
    explicit GuiGame(const std::vector<std::string>& bins = {"Hammer", "Clone", "Script"})
        : game(DataModel::create(false)) {
        DataModel::Lock lock(game);
        starterPack = game->ServiceProvider::create<StarterPackService>();
        for (const std::string& command : bins) {
            auto bin = Creatable<Instance>::createInstance<HopperBin>();
            bin->setName(command);
            bin->setCommand(command);
            bin->setParent(starterPack);
        }
        players = game->ServiceProvider::create<Network::Players>();
        {
            // The raised identity covers only the creation and naming of the player and ends with
            // this block.
            Security::Impersonator identity(6);
            player = std::static_pointer_cast<Network::Player>(players->createLocalPlayer(1));
            player->setName("P");
        }
        player->rebuildBackpack();
        // Null if the service is missing or of another type, so a test should not take bar for
        // granted.
        bar = dynamic_cast<LocalBackpack*>(game->findServiceByName(Name::declare("LocalBackpack")).get());
    }
    ~GuiGame() {
        // Gives up the fixture's own reference before the data model is closed, so the player
        // isn't kept alive past it.
        player.reset();
        DataModel::close(game, false);
    }

    Backpack* backpack() const { return player->findFirstChildOfType<Backpack>(); }
    // The item at position i among the backpack's children, or null if that child isn't a
    // HopperBin. The index isn't checked, so it must be below the number of children.
    std::shared_ptr<HopperBin> item(std::size_t i) const {
        return std::dynamic_pointer_cast<HopperBin>((*backpack()->getChildren())[i]);
    }
    // The name of each slot's item, "-" for a slot without one.
    std::vector<std::string> slotNames() const {
        std::vector<std::string> names;
        for (const auto& slot : bar->getSlots()) {
            auto shown = slot->getItem();
            names.push_back(shown ? shown->getName() : "-");
        }
        return names;
    }
    // One flag for each slot, in the order of slotNames(); a slot without an item counts as not
    // selected.
    std::vector<bool> selected() const {
        std::vector<bool> flags;
        for (const auto& slot : bar->getSlots())
            flags.push_back(slot->getItem() && slot->getItem()->isEquipped());
        return flags;
    }

    std::shared_ptr<DataModel> game;
    // This and the other raw pointers refer to objects that belong to the game, so they are of no
    // use once the destructor has closed it.
    StarterPackService* starterPack = nullptr;
    Network::Players* players = nullptr;
    std::shared_ptr<Network::Player> player;
    LocalBackpack* bar = nullptr;
};

}  // namespace test
}  // namespace VNT
