#include "network/registerNetwork.h"

#include "network/NetworkSettings.h"
#include "network/Peer.h"
#include "network/Replicator.h"
#include "world/registerWorld.h"

#include <mutex>

namespace VNT {

void registerNetwork() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerWorld();
        NetworkSettings::registerClass();
        Network::Peer::registerClass();
        Network::Replicator::registerClass();
    });
}

}  // namespace VNT
