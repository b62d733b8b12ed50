/*
 * Decides which scripts in a player's backpack may run on this machine and names the Workspace as
 * their owner. The answer rests on the script's class name, on whether the backpack's parent is
 * the local player, and on back-end processing.
 */
#include "characters/backpack/Backpack.h"

#include "core/ServiceProvider.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/interfaces/IPlayers.h"
#include "world/model/Workspace.h"

namespace VNT {

const char sBackpack[] = "Backpack";

void Backpack::registerClass() {
    classDescriptor();
    creator();
}

Backpack::Backpack() { setName("Backpack"); }

IScriptOwner* Backpack::owns(Instance* script) {
    Workspace* workspace = ServiceProvider::find<Workspace>(this);
    if (!workspace || !script)
        return nullptr;
    const Instance* player = getParent();
    // The null test keeps a backpack without a parent from matching a missing local player.
    const bool local = player && player == IPlayers::findLocalPlayer(this);
    const std::string kind = script->getClassName().toString();
    if (kind == "LocalScript")
        return local ? workspace : nullptr;
    if (kind != "Script")
        return nullptr;
    const Instance* holder = script->getParent();
    if (local && holder && holder->getClassName().toString() == "HopperBin")
        return workspace;
    return CharacterLookup::backendProcessing(this) ? workspace : nullptr;
}

}  // namespace VNT
