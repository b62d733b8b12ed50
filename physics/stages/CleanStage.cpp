/*
 * Passes an edge to the joint stage when it has two different primitives and keeps it here
 * otherwise. A joint's ends can change later, so its stage type tells which case it is in, and the
 * joint callbacks move it down or back up to match.
 */
#include "physics/stages/CleanStage.h"

#include "physics/Primitive.h"
#include "physics/stages/Edge.h"
#include "physics/stages/JointStage.h"

namespace VNT {

CleanStage::CleanStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = std::make_unique<JointStage>(this, world);
}

static JointStage* jointStage(IStage* s) { return static_cast<JointStage*>(s); }

void CleanStage::onPrimitiveAdded(Primitive* p) {
    p->putInStage(this);
    jointStage(downstream.get())->onPrimitiveAdded(p);
}

void CleanStage::onPrimitiveRemoving(Primitive* p) {
    jointStage(downstream.get())->onPrimitiveRemoving(p);
    p->clearStage();
}

void CleanStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    if (e->linksTwoPrimitives())
        jointStage(downstream.get())->onEdgeAdded(e);
}

void CleanStage::onEdgeRemoving(Edge* e) {
    if (e->getStageType() > CLEAN_STAGE)
        jointStage(downstream.get())->onEdgeRemoving(e);
    // The edge leaves the chain altogether, whereas onJointPrimitiveRemoving leaves the joint at
    // this stage, from where onJointPrimitiveChanged can send it down again.
    e->clearStage();
}

void CleanStage::onJointPrimitiveRemoving(Edge* j) {
    if (j->getStageType() > CLEAN_STAGE)
        jointStage(downstream.get())->onEdgeRemoving(j);
}

void CleanStage::onJointPrimitiveChanged(Edge* j) {
    if (j->linksTwoPrimitives()) {
        if (j->getStageType() <= CLEAN_STAGE)
            jointStage(downstream.get())->onEdgeAdded(j);
    } else if (j->getStageType() > CLEAN_STAGE) {
        jointStage(downstream.get())->onEdgeRemoving(j);
    }
}

}  // namespace VNT
