/*
 * Smooths received motion by showing parts slightly in the past. receive stores poses in a ring of
 * eight samples per part, addSample adapts the record's delay to the spacing of the samples, and
 * step shows each part as it was at the current time minus that delay. records owns the entries
 * while index finds them by part, so an entry must enter and leave both together.
 */
#include "network/physics/InterpolatingPhysicsReceiver.h"

#include "network/physics/IPhysicsSender.h"
#include "network/players/Player.h"
#include "network/replication/Replicator.h"
#include "physics/Primitive.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <string>

namespace VNT {
namespace Network {

InterpolatingPhysicsReceiver::~InterpolatingPhysicsReceiver() = default;

const InterpolatingPhysicsReceiver::Record* InterpolatingPhysicsReceiver::find(const PartInstance* part) const {
    auto it = index.find(part);
    return it == index.end() ? nullptr : it->second;
}

void InterpolatingPhysicsReceiver::receive(BitStream& stream, std::uint32_t timeStamp) {
    auto* player = dynamic_cast<Player*>(replicator->remotePlayer());
    const Instance* character = player ? player->getCharacter() : nullptr;
    for (;;) {
        Identity id = readIdentity(stream, true);
        if (id.end)
            return;
        auto it = id.part ? index.find(id.part.get()) : index.end();
        if (it != index.end()) {
            addSample(*it->second, stream, timeStamp, character);
            continue;
        }
        // Made even when the part is null, because addSample must still take the pose and motors
        // off the stream; such a record is then discarded.
        std::unique_ptr<Record> record(new Record);
        record->part = id.part;
        addSample(*record, stream, timeStamp, character);
        if (id.part) {
            // The plain pointer stays valid when the vector grows or shifts, since only the owning
            // pointers move, not the record.
            index.emplace(id.part.get(), record.get());
            records.push_back(std::move(record));
        }
    }
}

void InterpolatingPhysicsReceiver::addSample(Record& record, BitStream& stream, std::uint32_t time,
                                             const Instance* character) {
    // After slot 7 comes slot 0, so once eight samples are held the oldest is overwritten.
    record.head = (record.head + 1) % 8;
    record.count = record.count < 8 ? record.count + 1 : 8;
    Sample& sample = record.samples[std::size_t(record.head)];
    sample.time = time;
    readPose(stream, sample.frame);
    const int count = IPhysicsSender::readMotorCount(stream);
    if (count > 50)
        report(2, "Physics-in has " + std::to_string(count) + " motors");
    IPhysicsSender::readMotorAngles(stream, count, sample.angles);

    const Instance* parent = record.part ? record.part->getParent() : nullptr;
    // Parts of the remote player's own character get no delay and are shown at their newest pose.
    if (character && parent && (parent == character || parent->isDescendantOf(character))) {
        record.delay = 0.0;
    } else if (record.count >= 2) {
        // Adding 7 steps one slot back without going negative: from head 0 it gives slot 7.
        const std::uint32_t previous = record.samples[std::size_t((record.head + 7) % 8)].time;
        const double d = double(std::uint32_t(time - previous));
        // The delay rises fast and falls slowly: from 50, a gap of 100 gives 80 + 10 = 90; from
        // 100, a gap of 50 gives 10 + 80 = 90.
        record.delay = d > record.delay ? 0.8 * d + 0.2 * record.delay : 0.2 * d + 0.8 * record.delay;
    }
}

void InterpolatingPhysicsReceiver::step(std::uint32_t now) {
    for (std::size_t i = 0; i < records.size();) {
        Record& record = *records[i];
        PartInstance* part = record.part.get();
        if (part->getDragging() || !part->getPrimitive()->getClump()) {
            // Dragged here or out of physics: forget its samples.
            index.erase(part);
            // The index i stays put, because the next record moves into this place.
            records.erase(records.begin() + std::ptrdiff_t(i));
            continue;
        }
        show(record, now);
        ++i;
    }
}

void InterpolatingPhysicsReceiver::show(Record& record, std::uint32_t now) {
    PartInstance* part = record.part.get();
    if (record.count == 0)
        return;
    const Sample& newest = record.samples[std::size_t(record.head)];
    if (record.count == 1) {
        apply(part, newest.frame, newest.angles);
        return;
    }
    const double renderTime = double(now) - record.delay;
    const Sample* newer = nullptr;
    const Sample* visited = nullptr;
    // Walks from the newest sample back to the first one not later than the render time; newer
    // then holds the sample just after it.
    for (int i = 0; i < record.count; ++i) {
        const Sample& sample = record.samples[std::size_t((record.head - i + 8) % 8)];
        visited = &sample;
        if (double(sample.time) <= renderTime) {
            // Even the newest sample is already due, so it is held as it is and motion is not
            // extrapolated.
            if (!newer) {
                apply(part, sample.frame, sample.angles);
                return;
            }
            const std::uint32_t span = newer->time - sample.time;
            // Two samples of one moment: the newer one stands.
            if (span == 0) {
                apply(part, newer->frame, newer->angles);
                return;
            }
            // With now 1100 and delay 60 the render time is 1040; between samples at 1000 and
            // 1100, t is 0.4.
            const double t = (renderTime - double(sample.time)) / double(span);
            part->setFrameQuiet(sample.frame.lerp(newer->frame, float(t)));
            // Angles are blended only if both samples and the assembly agree on the count;
            // otherwise the pose still moves and the motors keep their angles.
            if (sample.angles.size() == newer->angles.size() && int(sample.angles.size()) == motorCount(part)) {
                std::vector<float> angles(sample.angles.size());
                for (std::size_t k = 0; k < angles.size(); ++k)
                    angles[k] = float(sample.angles[k] + (newer->angles[k] - sample.angles[k]) * t);
                applyMotors(part, angles);
            }
            return;
        }
        newer = &sample;
    }
    // Every sample is newer than the render time: show the oldest.
    apply(part, visited->frame, visited->angles);
}

}  // namespace Network
}  // namespace VNT
