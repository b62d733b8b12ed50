/*
 * Sends the poses of simulated parts to one remote peer, the largest error first. step() looks for
 * the physics service until it has it, takes over its parts, rates again the records that have
 * waited longest and rewinds the cursor. send() walks the cursor down the error order and packs
 * records into messages. The map owns the records while two ordered sets hold plain pointers to
 * them, so a field in a set's key may change only while the record is out of that set.
 */
#include "network/physics/PhysicsSender.h"

#include "network/NetworkSettings.h"
#include "network/players/Player.h"
#include "network/replication/Replicator.h"
#include "transport/BitStream.h"
#include "transport/net/TransportClock.h"
#include "transport/peer/TransportPeerInterface.h"

#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "physics/assembly/Clump.h"
#include "physics/Primitive.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/services/PhysicsService.h"

#include <cmath>
#include <limits>

namespace VNT {
namespace Network {

namespace {

float manhattan(const V3D::Vector3& d) { return std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z); }

}  // namespace

// errorIndex is declared before cursor, so its end() is there to take. A send() before the first
// step() finds the cursor at the end and sends nothing.
PhysicsSender::PhysicsSender(Replicator* replicator) : cursor(errorIndex.end()), replicator(replicator) {}

// The connected handler captures this, so it must be cut off before the sender goes.
PhysicsSender::~PhysicsSender() { addedConnection.disconnect(); }

const PhysicsSender::Record* PhysicsSender::find(const PartInstance* part) const {
    auto it = records.find(part);
    return it == records.end() ? nullptr : it->second.get();
}

std::vector<PartInstance*> PhysicsSender::byError() const {
    std::vector<PartInstance*> parts;
    for (const Record* r : errorIndex)
        parts.push_back(r->part.get());
    return parts;
}

void PhysicsSender::onAssemblyAdded(const std::shared_ptr<Instance>& instance) {
    auto part = std::dynamic_pointer_cast<PartInstance>(instance);
    if (!part || records.count(part.get()))
        return;
    std::unique_ptr<Record> record(new Record);
    record->part = part;
    // The running number makes every key unique. Without it a set would take two records with
    // equal errors or equal steps for duplicates and refuse the second.
    record->errorOrder = nextOrder++;
    record->stepOrder = nextOrder++;
    errorIndex.insert(record.get());
    stepIndex.insert(record.get());
    records.emplace(part.get(), std::move(record));
}

void PhysicsSender::step() {
    if (!service) {
        ServiceProvider* provider = nullptr;
        for (Instance* i = replicator->getParent(); i && !provider; i = i->getParent())
            provider = dynamic_cast<ServiceProvider*>(i);
        if (provider) {
            service = std::static_pointer_cast<PhysicsService>(
                shared_from(static_cast<Instance*>(ServiceProvider::create<PhysicsService>(provider))));
            for (const auto& part : service->getSimulatedParts())
                onAssemblyAdded(part);
            addedConnection = PhysicsService::assemblyAddedSignal().connect(
                service.get(), [this](std::shared_ptr<Instance> part) { onAssemblyAdded(part); });
        }
    }
    ++stepCounter;

    V3D::CoordinateFrame viewer;
    auto* player = dynamic_cast<Player*>(replicator->remotePlayer());
    ModelInstance* character = player ? player->getCharacter() : nullptr;
    if (character)
        if (PartInstance* primary = character->getPrimaryPart())
            viewer = primary->getCoordinateFrame();

    // A rate of 90 lets 3 records be rated again per step; 20 divides to 0 and is raised to 1 so
    // that the rotation keeps moving.
    int budget = NetworkSettings::singleton()->physicsReplicationUpdateRate / 30;
    if (budget == 0)
        budget = 1;
    while (budget > 0 && !stepIndex.empty()) {
        Record& record = **stepIndex.begin();
        // New records (-1) and those just sent (0) sort to the front of stepIndex and cost no
        // budget, so they are rated in addition to the older ones.
        if (record.lastComputedStep > 0)
            --budget;
        if (record.lastComputedStep >= stepCounter)
            break;  // computed in this step already
        // The keys change: out of both indices first, back in behind the
        // records with equal keys.
        errorIndex.erase(&record);
        stepIndex.erase(stepIndex.begin());
        computeError(record, viewer, character);
        record.errorOrder = nextOrder++;
        record.stepOrder = nextOrder++;
        errorIndex.insert(&record);
        stepIndex.insert(&record);
    }
    cursor = errorIndex.begin();
}

bool PhysicsSender::computeError(Record& record, const V3D::CoordinateFrame& viewer, const ModelInstance* character) {
    if (record.lastComputedStep >= stepCounter)
        return false;
    PartInstance* part = record.part.get();
    Clump* assembly = part->getPrimitive()->getClump();
    const float radius = assembly ? assembly->getRadius() : 0.0f;
    // Within this method the size can only grow, up to 50; a send sets it back to 2. A radius of 4
    // gives 8, a radius of 30 gives 50.
    if (record.size < 2.0f * radius)
        record.size = std::min(2.0f * radius, 50.0f);
    const V3D::CoordinateFrame frame = part->getCoordinateFrame();
    const float distance = manhattan(frame.translation - viewer.translation) - radius;
    // The negated comparison also turns a distance that is no number into 3. The lower bound keeps
    // the divisions below away from zero and negative values.
    record.distance = !(distance >= 3.0f) ? 3.0f : (distance > 1000.0f ? 1000.0f : distance);
    const double size2 = double(record.size) * double(record.size);
    // On the first rating there is no sent pose to compare with, so size and distance alone
    // decide, for parts of the character too.
    if (record.lastComputedStep == -1) {
        record.error = size2 / double(record.distance);
        record.lastSentFrame = frame;
    } else if (character && character->isAncestorOf(part)) {
        record.error = std::numeric_limits<double>::max();
    } else {
        const float moved = manhattan(frame.translation - record.lastSentFrame.translation);
        const float turned = frame.rotation == record.lastSentFrame.rotation ? 0.0f : 1.0f;
        // Size 8, distance 6, a move of 2 and a turn give 64 * 3 / 6 = 32. A part that neither
        // moved nor turned gets 0 and sorts behind the others.
        record.error = size2 * double(moved + turned) / double(record.distance);
    }
    // The error orders the index: a pose that is no number must not.
    if (std::isnan(record.error))
        record.error = 0.0;
    record.lastComputedStep = stepCounter;
    return true;
}

bool PhysicsSender::writeRecord(BitStream& stream, const Record& record) {
    PartInstance* part = record.part.get();
    if (replicator->isPendingNew(part) || !replicator->serializeIdIfCached(stream, part))
        return false;
    const V3D::CoordinateFrame frame = part->getCoordinateFrame();
    writePosition(stream, frame.translation, record.distance < 20.0f);
    writeRotation(stream, frame.rotation);
    writeMotors(stream, motorAngles(part));
    return true;
}

void PhysicsSender::closeAndSend(BitStream& stream) {
    closeMessage(stream);
    if (TransportPeerInterface* transport = replicator->getTransportPeer())
        transport->Send(stream, MediumPriority, ReliableSequenced, 0, replicator->getRemoteAddress(), false);
}

int PhysicsSender::send(int maximum) {
    TransportPeerInterface* transport = replicator->getTransportPeer();
    if (!transport)
        return 0;
    const int budget =
        transport->GetMtu(replicator->getRemoteAddress()) + NetworkSettings::singleton()->physicsMtuAdjust;
    int packets = 0;
    bool open = false;
    BitStream stream;
    while (cursor != errorIndex.end()) {
        if (!open) {
            // The limit is tested before a message is opened, with the cursor still on the next
            // unsent record, so another send() before the next step() goes on from there.
            if (packets >= maximum)
                return packets;
            openMessage(stream, ClockMs());
            open = true;
            ++packets;
        }
        Record* record = *cursor;
        if (!writeRecord(stream, *record)) {
            ++cursor;
            continue;
        }
        if (record->part->getPrimitive()->getClump()) {
            // lastComputedStep and stepOrder form the key of stepIndex, so the record comes out
            // before they change. It can stay in errorIndex because its error is left alone until
            // the next step() rates it.
            stepIndex.erase(record);
            record->lastSentFrame = record->part->getCoordinateFrame();
            record->size = 2.0f;
            record->lastComputedStep = 0;
            record->stepOrder = nextOrder++;
            stepIndex.insert(record);
            ++cursor;
        } else {
            // Its assembly went: this was its last send.
            cursor = errorIndex.erase(cursor);
            // The set's comparison reads the record, so the map entry that owns it must go last.
            stepIndex.erase(record);
            records.erase(record->part.get());
        }
        if (stream.GetByteLength() > budget) {
            closeAndSend(stream);
            open = false;
        }
    }
    if (open)
        closeAndSend(stream);
    return packets;
}

}  // namespace Network
}  // namespace VNT
