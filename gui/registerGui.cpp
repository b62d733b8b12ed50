/*
 * Registers the backpack classes and gives the data model the functions that build its GUI, after
 * the network layer has been registered. The once flag guards this layer's part, so repeated or
 * concurrent calls install it a single time, while registerNetwork runs on each call.
 */
#include "gui/registerGui.h"

#include "gui/backpack/LocalBackpack.h"
#include "gui/backpack/LocalBackpackItem.h"
#include "gui/backpack/StarterPackPanel.h"
#include "gui/hud/GameGuiBuilder.h"
#include "gui/items/GuiRoot.h"
#include "network/registerNetwork.h"
#include "world/model/DataModel.h"

#include <mutex>

namespace VNT {

void registerGui() {
    registerNetwork();
    static std::once_flag once;
    std::call_once(once, [] {
        LocalBackpack::registerClass();
        LocalBackpackItem::registerClass();
        StarterPackPanel::install();
        DataModel::guiHooks().newGuiRoot = [] {
            return std::static_pointer_cast<Instance>(Creatable<Instance>::createInstance<GuiRoot>());
        };
        DataModel::guiHooks().buildGameGui = GameGuiBuilder::build;
    });
}

}  // namespace VNT
