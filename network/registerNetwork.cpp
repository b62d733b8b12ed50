#include "network/registerNetwork.h"

#include "characters/registerCharacters.h"
#include "network/Client.h"
#include "network/Marker.h"
#include "network/NetworkSettings.h"
#include "network/Peer.h"
#include "network/Player.h"
#include "network/Players.h"
#include "network/Replicator.h"
#include "network/Server.h"
#include "script/ScriptRegistration.h"
#include "world/registerWorld.h"

#include <mutex>

namespace VNT {

void registerNetwork() {
    static std::once_flag once;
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
