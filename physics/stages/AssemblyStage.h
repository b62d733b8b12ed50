// Keeps a contact out of the simulation while a joint between the same two
// primitives is simulated, steps the joints that act at kernel rate, and
// hands assemblies on to the sleep stage.
#pragma once

#include "physics/CreationSerial.h"
#include "physics/stages/IStage.h"

#include <set>

namespace VNT {

class Clump;
class SleepStage;

class AssemblyStage : public IWorldStage {
public:
    AssemblyStage(IStage* upstream, World* world);

    std::int32_t getStageType() const override { return ASSEMBLY_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    void step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) override;
    void onClumpAdded(Clump* c);
    void onClumpRemoving(Clump* c);
    // The assembly changed: it wakes without spreading.
    void onClumpChanged(Clump* c);

private:
    SleepStage* sleepStage() const;
    static void flagExternalEdges(const Edge* e);

    std::set<Edge*, SerialOrder> assemblySteppedJoints;
};

}  // namespace VNT
