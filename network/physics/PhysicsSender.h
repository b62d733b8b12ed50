// The error-computation physics sender: one record per simulated assembly,
// rated by how far its part moved since it was last sent, weighted by its
// size and divided by its distance from the remote player's character; the
// records with the largest errors go first.
#pragma once

#include "network/physics/IPhysicsSender.h"

#include "core/reflection/Connection.h"
#include "V3D/CoordinateFrame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace VNT {

class Instance;
class ModelInstance;
class PartInstance;
class PhysicsService;

namespace Network {

class Replicator;

class PhysicsSender : public IPhysicsSender {
public:
    explicit PhysicsSender(Replicator* replicator);
    ~PhysicsSender() override;

    void step() override;
    int send(int maximum) override;
    // Adds a record for a part that has none.
    void onAssemblyAdded(const std::shared_ptr<Instance>& instance);

    struct Record {
        std::shared_ptr<PartInstance> part;
        double error = 0.0;
        V3D::CoordinateFrame lastSentFrame;
        float size = 2.0f;
        std::int32_t lastComputedStep = -1;
        float distance = 0.0f;
        std::uint64_t errorOrder = 0;  // place among equal errors
        std::uint64_t stepOrder = 0;   // place among equal steps
    };

    const Record* find(const PartInstance* part) const;
    std::size_t size() const { return records.size(); }
    // The parts in the order of the error index (largest error first).
    std::vector<PartInstance*> byError() const;

private:
    struct ErrorKey {
        bool operator()(const Record* a, const Record* b) const {
            return a->error != b->error ? a->error > b->error : a->errorOrder < b->errorOrder;
        }
    };
    struct StepKey {
        bool operator()(const Record* a, const Record* b) const {
            return a->lastComputedStep != b->lastComputedStep ? a->lastComputedStep < b->lastComputedStep
                                                              : a->stepOrder < b->stepOrder;
        }
    };
    typedef std::set<Record*, ErrorKey> ErrorIndex;

    // False when the record was already computed in this step. The caller
    // takes the record out of the ordered indices first.
    bool computeError(Record& record, const V3D::CoordinateFrame& viewer, const ModelInstance* character);
    bool writeRecord(BitStream& stream, const Record& record);
    void closeAndSend(BitStream& stream);

    std::map<const PartInstance*, std::unique_ptr<Record>> records;  // looked up only
    ErrorIndex errorIndex;
    std::set<Record*, StepKey> stepIndex;
    ErrorIndex::iterator cursor;
    Replicator* replicator;
    std::int32_t stepCounter = 0;
    std::shared_ptr<PhysicsService> service;
    Reflection::Connection addedConnection;
    std::uint64_t nextOrder = 0;
};

}  // namespace Network
}  // namespace VNT
