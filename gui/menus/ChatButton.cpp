/*
 * Decides afresh on each call whether the button shows, looking first for a local player and then
 * for a service named NetworkClient.
 */
#include "gui/menus/ChatButton.h"

#include "core/Name.h"
#include "core/ServiceProvider.h"
#include "world/interfaces/IPlayers.h"

namespace VNT {

bool ChatButton::isVisible() const {
    if (!IPlayers::findLocalPlayer(this))
        return false;
    const ServiceProvider* provider = ServiceProvider::findServiceProvider(this);
    return provider && provider->findServiceByName(Name::declare("NetworkClient"));
}

}  // namespace VNT
