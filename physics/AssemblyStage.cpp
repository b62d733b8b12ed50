/*
 * Passes edges and lone assemblies on to the sleep stage that its constructor creates below; edges
 * are also placed in this stage, lone assemblies are not.
 */
#include "physics/AssemblyStage.h"

#include "physics/Edge.h"
#include "physics/SleepStage.h"

namespace VNT {

AssemblyStage::AssemblyStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = new SleepStage(this, world);
}

static SleepStage* sleepStage(IStage* s) { return static_cast<SleepStage*>(s); }

void AssemblyStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    sleepStage(downstream)->onEdgeAdded(e);
}

void AssemblyStage::onEdgeRemoving(Edge* e) {
    // An edge that stands at this stage needs no withdrawal below; a deeper one must leave there
    // before it steps up from here.
    if (e->getStageType() > ASSEMBLY_STAGE)
        sleepStage(downstream)->onEdgeRemoving(e);
    e->removeFromStage();
}

void AssemblyStage::onLoneAssemblyAdded(Primitive* p) { sleepStage(downstream)->onLoneAssemblyAdded(p); }

void AssemblyStage::onLoneAssemblyRemoving(Primitive* p) { sleepStage(downstream)->onLoneAssemblyRemoving(p); }

}  // namespace VNT
