// Feeds each input to the physics receivers as the records of one ID_PHYSICS
// message from the peer: the first byte picks the direct or the
// interpolating receiver, the rest are the records. Whatever the bytes, the
// receivers must read only inside the message, keep every pose finite and
// never crash; a bad record ends the message with a read error. Built and
// run by tools/fuzz.
#include "core/registerCore.h"
#include "network/physics/DirectPhysicsReceiver.h"
#include "network/physics/InterpolatingPhysicsReceiver.h"
#include "network/registerNetwork.h"
#include "network/replication/Replicator.h"
#include "transport/BitStream.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "world/registerWorld.h"

#include <cmath>
#include <cstdint>
#include <exception>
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
    std::shared_ptr<VNT::PartInstance> part;
    std::unique_ptr<VNT::Network::DirectPhysicsReceiver> direct;
    std::unique_ptr<VNT::Network::InterpolatingPhysicsReceiver> interpolating;
    std::uint32_t now = 1000;

    Harness() {
        VNT::registerCore();
        VNT::registerWorld();
        VNT::registerNetwork();
        game = VNT::DataModel::create(false);
        replicator = VNT::Instance::createInstance<VNT::Network::Replicator>(remoteAddress(), nullptr);
        replicator->setParent(game.get());
        part = VNT::Instance::createInstance<VNT::PartInstance>();
        part->setParent(game->getWorkspace());
        direct = std::make_unique<VNT::Network::DirectPhysicsReceiver>(replicator.get());
        interpolating = std::make_unique<VNT::Network::InterpolatingPhysicsReceiver>(replicator.get());
    }

    void feed(const std::uint8_t* data, std::size_t size) {
        std::vector<std::uint8_t> copy(data + 1, data + size);
        VNT::BitStream stream(copy.empty() ? nullptr : copy.data(), std::uint32_t(copy.size()), false);
        VNT::Network::IPhysicsReceiver& receiver =
            (data[0] & 1) ? static_cast<VNT::Network::IPhysicsReceiver&>(*interpolating) : *direct;
        try {
            receiver.receive(stream, now);
        } catch (const std::exception&) {
            // A read error ends the message, as the replicator does.
        }
        now += 17;
        receiver.step(now);
        const V3D::Vector3 p = part->getPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* harness = new Harness;
    if (size < 1 || size > 1 << 16)
        return 0;
    harness->feed(data, size);
    return 0;
}
