/*
 * Routes edges and clumps between the tree stage above and the sleep stage below. A contact whose
 * primitives also share a joint that has gone past this stage is held here, and the contact's own
 * stage type records that: ASSEMBLY_STAGE means held, a larger type means passed on. Adding a
 * joint therefore pulls the contact back up, and removing the joint sends it down again.
 */
#include "physics/stages/AssemblyStage.h"

#include "physics/assembly/Clump.h"
#include "physics/joints/Joint.h"
#include "physics/Primitive.h"
#include "physics/stages/SleepStage.h"

namespace VNT {

AssemblyStage::AssemblyStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = std::make_unique<SleepStage>(this, world);
}

SleepStage* AssemblyStage::sleepStage() const { return static_cast<SleepStage*>(downstream.get()); }

void AssemblyStage::flagExternalEdges(const Edge* e) {
    for (Primitive* p : {e->primitive0, e->primitive1})
        if (p)
            if (Clump* c = p->getClump())
                c->setExternalEdgesDirty();
}

void AssemblyStage::onEdgeAdded(Edge* e) {
    flagExternalEdges(e);
    e->putInStage(this);
    if (e->isContact()) {
        Edge* joint = Primitive::getJoint(e->primitive0, e->primitive1);
        if (joint && joint->getStageType() > ASSEMBLY_STAGE)
            return;  // the joint is simulated instead
        sleepStage()->onEdgeAdded(e);
        return;
    }
    Edge* contact = Primitive::getContact(e->primitive0, e->primitive1);
    // The contact comes out before the joint goes in, so the sleep stage does not hold both for
    // one pair.
    if (contact && contact->getStageType() > ASSEMBLY_STAGE)
        sleepStage()->onEdgeRemoving(contact);
    sleepStage()->onEdgeAdded(e);
    if (static_cast<Joint*>(e)->isAssemblyStepped())
        assemblySteppedJoints.insert(e);
}

void AssemblyStage::onEdgeRemoving(Edge* e) {
    flagExternalEdges(e);
    if (e->getStageType() > ASSEMBLY_STAGE)
        sleepStage()->onEdgeRemoving(e);
    if (!e->isContact()) {
        assemblySteppedJoints.erase(e);
        Edge* contact = Primitive::getContact(e->primitive0, e->primitive1);
        // A contact at exactly this stage was held back for the joint. It is already placed here,
        // so it goes straight to the sleep stage without another check for a joint.
        if (contact && contact->getStageType() == ASSEMBLY_STAGE)
            sleepStage()->onEdgeAdded(contact);
    }
    // The sleep stage has already moved the edge back to this stage, so this one move leaves it at
    // the tree stage.
    e->removeFromStage();
}

void AssemblyStage::step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) {
    for (Edge* e : assemblySteppedJoints)
        static_cast<Joint*>(e)->assemblyStep();
    downstream->step(stepId, envStepId, throttling, funnyPhysics);
}

void AssemblyStage::onClumpAdded(Clump* c) {
    c->putInStage(this);
    sleepStage()->onClumpAdded(c);
}

void AssemblyStage::onClumpRemoving(Clump* c) {
    sleepStage()->onClumpRemoving(c);
    c->removeFromStage();
}

void AssemblyStage::onClumpChanged(Clump* c) { sleepStage()->wakeAssembly(c, false); }

}  // namespace VNT
