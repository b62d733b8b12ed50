// Feeds each input to a replicator's packet handler as one message from its
// peer: ID_DATA items, dictionaries, globals, markers, anything. The
// replicator learned this program's own dictionaries first, so well-formed
// items name real classes and properties. It must neither read outside the
// message nor allocate by untrusted sizes nor crash, whatever the bytes;
// failures end the message with an error line. Built and run by tools/fuzz.
#include "core/registerCore.h"
#include "core/StandardOut.h"
#include "network/registerNetwork.h"
#include "network/replication/Replicator.h"
#include "transport/BitStream.h"
#include "transport/plugins/Packet.h"
#include "world/model/DataModel.h"
#include "world/registerWorld.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

VNT::PeerAddress remoteAddress() {
    VNT::PeerAddress a;
    a.binaryAddress = 0x0100007F;
    a.port = 53640;
    return a;
}

struct Harness {
    std::shared_ptr<VNT::DataModel> game;
    std::shared_ptr<VNT::Network::Replicator> replicator;

    Harness() {
        VNT::registerCore();
        VNT::registerWorld();
        VNT::registerNetwork();
        game = VNT::DataModel::create(false);
        replicator = VNT::Instance::createInstance<VNT::Network::Replicator>(remoteAddress(), nullptr);
        replicator->setParent(game.get());
        VNT::BitStream dictionaries;
        replicator->writeDictionaries(dictionaries);
        feed(dictionaries.GetData(), std::size_t(dictionaries.GetByteLength()));
    }

    void feed(const std::uint8_t* data, std::size_t size) {
        std::vector<std::uint8_t> copy(data, data + size);
        VNT::Packet packet;
        packet.sender = remoteAddress();
        packet.data = copy.empty() ? nullptr : copy.data();
        packet.lengthBytes = std::uint32_t(copy.size());
        packet.lengthBits = packet.lengthBytes * 8;
        replicator->OnReceive(nullptr, &packet);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* harness = new Harness;
    if (size > 1 << 16)
        return 0;
    harness->feed(data, size);
    return 0;
}
