/*
 * Hands edges and the bodies of lone assemblies to the kernel, the stage it creates below itself,
 * and takes them out again.
 */
#include "physics/SimJobStage.h"

#include "physics/Edge.h"
#include "physics/Kernel.h"
#include "physics/Primitive.h"

namespace VNT {

SimJobStage::SimJobStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = new Kernel(this);
}

Kernel* SimJobStage::getKernelStage() const { return static_cast<Kernel*>(downstream); }

void SimJobStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    e->putInStage(downstream);
}

// Moves the edge back up after taking it out, because SleepStage::onEdgeRemoving calls
// removeFromStage on it again once this returns.
void SimJobStage::onEdgeRemoving(Edge* e) {
    e->removeFromStage();
    e->moveUp();
}

void SimJobStage::onLoneAssemblyAdded(Primitive* p) { getKernelStage()->insertBody(p->getBody()); }

void SimJobStage::onLoneAssemblyRemoving(Primitive* p) { getKernelStage()->removeBody(p->getBody()); }

}  // namespace VNT
