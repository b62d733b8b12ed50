/*
 * Fills at most one message per call with poses of the world's simulation jobs, taking turns
 * across calls. send() puts the remote player's character first when it is due, then walks the job
 * list from the cursor until the message is full or each job had its turn. The cursor remembers a
 * part rather than a job, and the job is looked up again through that part on the next call.
 */
#include "network/physics/RoundRobinPhysicsSender.h"

#include "network/NetworkSettings.h"
#include "network/players/Player.h"
#include "network/replication/Replicator.h"
#include "transport/BitStream.h"
#include "transport/net/TransportClock.h"
#include "transport/peer/TransportPeerInterface.h"

#include "physics/assembly/Clump.h"
#include "physics/assembly/SimJob.h"
#include "physics/Primitive.h"
#include "physics/stages/SimJobStage.h"
#include "physics/World.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include "V3D/System.h"

#include <vector>

namespace VNT {
namespace Network {

namespace {

PartInstance* partOfJob(SimJob* job) {
    Clump* clump = job ? job->getClump() : nullptr;
    Primitive* root = clump ? clump->getRootPrimitive() : nullptr;
    return root ? PartInstance::fromPrimitive(root) : nullptr;
}

}  // namespace

// Starting the clock at the present time means the character gets its first place of its own only
// after 0.1 s; until then it takes its turn like other jobs.
RoundRobinPhysicsSender::RoundRobinPhysicsSender(Replicator* replicator)
    : replicator(replicator), lastCharacterSend(V3D::System::getLocalTime()) {}

bool RoundRobinPhysicsSender::writeRecord(BitStream& stream, SimJob* job) {
    PartInstance* part = partOfJob(job);
    if (!part || replicator->isPendingNew(part) || !replicator->serializeIdIfCached(stream, part))
        return false;
    auto* player = dynamic_cast<Player*>(replicator->remotePlayer());
    ModelInstance* character = player ? player->getCharacter() : nullptr;
    const V3D::CoordinateFrame frame = part->getCoordinateFrame();
    writePosition(stream, frame.translation, character && character->isAncestorOf(part));
    writeRotation(stream, frame.rotation);
    writeMotors(stream, motorAngles(part));
    return true;
}

bool RoundRobinPhysicsSender::add(BitStream& stream, bool& open, int& opened, SimJob* job, int budget) {
    if (!open) {
        openMessage(stream, ClockMs());
        open = true;
        ++opened;
    }
    // The result is ignored on purpose: a job without a sendable part is passed over, and the
    // answer depends on the message's length alone, so the walk goes on.
    writeRecord(stream, job);
    return stream.GetByteLength() < budget;
}

int RoundRobinPhysicsSender::send(int) {
    TransportPeerInterface* transport = replicator->getTransportPeer();
    Workspace* workspace = Workspace::findWorkspace(replicator);
    if (!transport || !workspace || !workspace->getWorld())
        return 0;
    const int budget =
        transport->GetMtu(replicator->getRemoteAddress()) + NetworkSettings::singleton()->physicsMtuAdjust;
    SimJobStage* stage = workspace->getWorld()->getSimJobStage();
    BitStream stream;
    bool open = false;
    int opened = 0;

    SimJob* characterJob = nullptr;
    auto* player = dynamic_cast<Player*>(replicator->remotePlayer());
    if (ModelInstance* character = player ? player->getCharacter() : nullptr)
        if (PartInstance* primary = character->getPrimaryPart())
            characterJob = SimJobStage::getSimJobOf(primary->getPrimitive());
    const double now = V3D::System::getLocalTime();
    // With a last send at 5.0 the character is not yet due at 5.05 but is at 5.11. When it is not
    // due, characterJob is cleared so that the walk below treats it as an ordinary job instead of
    // skipping it.
    if (characterJob && now > lastCharacterSend + 0.1) {
        add(stream, open, opened, characterJob, budget);
        lastCharacterSend = now;
    } else {
        characterJob = nullptr;
    }

    // Without a stage the list is empty, which also keeps the block below from using the null
    // stage.
    const std::list<SimJob*>& jobs = stage ? stage->getJobs() : std::list<SimJob*>();
    if (!jobs.empty()) {
        SimJob* job = nullptr;
        if (std::shared_ptr<PartInstance> at = cursor.lock())
            job = SimJobStage::getSimJobOf(at->getPrimitive());
        if (!job || !job->inList)
            job = jobs.front();
        const std::size_t count = jobs.size();
        for (std::size_t i = 0; i < count; ++i) {
            SimJob* next = stage->nextJob(job);
            if (job != characterJob && !add(stream, open, opened, job, budget)) {
                // The current job has had its turn, so the next call starts with its successor:
                // with jobs A, B, C, D and a start at B, a message full after C leaves the cursor
                // on D.
                PartInstance* part = partOfJob(next);
                cursor = part ? std::static_pointer_cast<PartInstance>(shared_from(static_cast<Instance*>(part)))
                              : std::shared_ptr<PartInstance>();
                break;
            }
            job = next;
        }
        // Reached with no usable cursor when the whole list fitted, or when the successor had no
        // part. A cursor still alive after a full round is kept, since every job had its turn.
        if (cursor.expired())
            if (PartInstance* part = partOfJob(job))
                cursor = std::static_pointer_cast<PartInstance>(shared_from(static_cast<Instance*>(part)));
    }
    if (open) {
        closeMessage(stream);
        transport->Send(stream, MediumPriority, ReliableSequenced, 0, replicator->getRemoteAddress(), false);
    }
    return opened;
}

}  // namespace Network
}  // namespace VNT
