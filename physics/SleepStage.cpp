/*
 * Passes edges and lone assemblies straight through to SimJobStage, telling the world when an
 * assembly's physics goes on or off.
 */
#include "physics/SleepStage.h"

#include "physics/Edge.h"
#include "physics/SimJobStage.h"
#include "physics/World.h"

namespace VNT {

SleepStage::SleepStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = new SimJobStage(this, world);
}

static SimJobStage* simJobStage(IStage* s) { return static_cast<SimJobStage*>(s); }

void SleepStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    simJobStage(downstream)->onEdgeAdded(e);
}

void SleepStage::onEdgeRemoving(Edge* e) {
    // An edge whose stage is not past this one has nothing to undo below.
    if (e->getStageType() > SLEEP_STAGE)
        simJobStage(downstream)->onEdgeRemoving(e);
    e->removeFromStage();
}

void SleepStage::onLoneAssemblyAdded(Primitive* p) {
    world->notifyAssemblyPhysics(p, true);
    simJobStage(downstream)->onLoneAssemblyAdded(p);
}

// Mirrors the adding: the body is out of the kernel before the world hears that physics is off.
void SleepStage::onLoneAssemblyRemoving(Primitive* p) {
    simJobStage(downstream)->onLoneAssemblyRemoving(p);
    world->notifyAssemblyPhysics(p, false);
}

// No contacts are counted yet: kinds 0 to 2 answer zero.
std::int32_t SleepStage::getMetric(std::int32_t kind) {
    return kind >= 0 && kind <= 2 ? 0 : getDownstreamWorldStage()->getMetric(kind);
}

}  // namespace VNT
