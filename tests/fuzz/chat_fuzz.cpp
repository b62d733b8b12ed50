// Feeds each input to a players service's plug-in as one message from a
// peer: chat lines (81), abuse reports (82) or anything else. The first
// byte picks the service of a client or of a server (whose rules on the
// sending connection then apply); the rest is the message. The service
// holds a player that well-formed lines can name, and an abuse reporter
// whose posts go nowhere (no HTTP back end is selected), so reports are
// filed and built. Reads must stay inside the message, sizes must not come
// from it unchecked, and nothing may crash. Built and run by tools/fuzz.
#include "core/Guid.h"
#include "core/Name.h"
#include "core/registerCore.h"
#include "core/Security.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "network/registerNetwork.h"
#include "transport/peer/TransportPeer.h"
#include "transport/plugins/Packet.h"
#include "world/model/DataModel.h"
#include "world/registerWorld.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Relayed lines go nowhere.
class Discard : public VNT::TransportPeer {
public:
    bool Send(const std::uint8_t*, int, VNT::SendPriority, VNT::SendReliability, std::uint8_t, VNT::PeerAddress,
              bool) override {
        return true;
    }
};

struct Side {
    std::shared_ptr<VNT::DataModel> game;
    VNT::Network::Players* players = nullptr;
    std::shared_ptr<VNT::Network::Player> speaker;

    Side(const char* networkService, const char* scope) {
        game = VNT::DataModel::create(false);
        game->getService(networkService);
        players = game->ServiceProvider::create<VNT::Network::Players>();
        {
            VNT::Security::Impersonator identity(6);
            speaker = VNT::Instance::createInstance<VNT::Network::Player>();
        }
        speaker->setUserId(1);
        // The id a replicated copy carries: the seeds name it.
        speaker->assignGuid(VNT::Guid(&VNT::Name::declare(scope), 5));
        speaker->setParent(players);
        players->setAbuseReportUrl("http://127.0.0.1:9/r");
    }
};

struct Harness {
    Discard transport;
    std::unique_ptr<Side> client, server;

    Harness() {
        VNT::registerCore();
        VNT::registerWorld();
        VNT::registerNetwork();
        client.reset(new Side("NetworkClient", "VNTFUZZCHATCLIENT"));
        server.reset(new Side("NetworkServer", "VNTFUZZCHATSERVER"));
    }

    void feed(const std::uint8_t* data, std::size_t size) {
        Side& side = (data[0] & 1) ? *server : *client;
        std::vector<std::uint8_t> copy(data + 1, data + size);
        VNT::Packet packet;
        packet.sender = VNT::PeerAddress(0x0100007F, 53640);
        packet.data = copy.empty() ? nullptr : copy.data();
        packet.lengthBytes = std::uint32_t(copy.size());
        packet.lengthBits = packet.lengthBytes * 8;
        side.players->OnReceive(&transport, &packet);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* harness = new Harness;
    if (size < 1 || size > 1 << 16)
        return 0;
    harness->feed(data, size);
    return 0;
}
