/*
 * Registers the world, script and character classes and then the networking ones, in a fixed order
 * and once per process.
 */
#include "network/registerNetwork.h"

#include "characters/registerCharacters.h"
#include "network/peers/Client.h"
#include "network/replication/Marker.h"
#include "network/NetworkSettings.h"
#include "network/peers/Peer.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "network/replication/Replicator.h"
#include "network/peers/Server.h"
#include "script/ScriptRegistration.h"
#include "world/registerWorld.h"

#include <mutex>

namespace VNT {

void registerNetwork() {
    static std::once_flag once;
    // A concurrent caller waits here until the first has finished, so none returns with classes
    // half registered. If a registration throws, the flag stays unset and the next call starts
    // from the top.
    std::call_once(once, [] {
        registerWorld();
        registerScript();
        registerCharacters();
        NetworkSettings::registerClass();
        Network::Peer::registerClass();
        Network::Client::registerClass();
        Network::Server::registerClass();
        Network::Replicator::registerClass();
        Network::Marker::registerClass();
        Network::Player::registerClass();
        Network::Players::registerClass();
    });
}

}  // namespace VNT
