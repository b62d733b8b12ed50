/*
 * Finds the players service by class name and asks it for the local player or character; a missing
 * provider or service comes back as null.
 */
#include "world/interfaces/IPlayers.h"

#include "core/ServiceProvider.h"

namespace VNT {

IPlayers* IPlayers::find(const Instance* context) {
    // Declared on the first call only; later calls reuse the reference.
    static const Name& name = Name::declare("Players");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    return provider ? dynamic_cast<IPlayers*>(provider->findServiceByName(name).get()) : nullptr;
}

Instance* IPlayers::findLocalPlayer(const Instance* context) {
    IPlayers* players = find(context);
    return players ? players->getLocalPlayer() : nullptr;
}

ModelInstance* IPlayers::findLocalCharacter(const Instance* context) {
    IPlayers* players = find(context);
    return players ? players->getLocalCharacter() : nullptr;
}

}  // namespace VNT
