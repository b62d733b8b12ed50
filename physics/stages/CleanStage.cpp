#include "physics/stages/CleanStage.h"

#include "physics/Primitive.h"
#include "physics/stages/Edge.h"
#include "physics/stages/JointStage.h"

namespace VNT {

CleanStage::CleanStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = new JointStage(this, world);
}

static JointStage* jointStage(IStage* s) { return static_cast<JointStage*>(s); }

void CleanStage::onPrimitiveAdded(Primitive* p) {
    p->putInStage(this);
    jointStage(downstream)->onPrimitiveAdded(p);
}

void CleanStage::onPrimitiveRemoving(Primitive* p) {
    jointStage(downstream)->onPrimitiveRemoving(p);
    p->clearStage();
}

void CleanStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    if (e->linksTwoPrimitives())
        jointStage(downstream)->onEdgeAdded(e);
}

void CleanStage::onEdgeRemoving(Edge* e) {
    if (e->getStageType() > CLEAN_STAGE)
        jointStage(downstream)->onEdgeRemoving(e);
    e->clearStage();
}

void CleanStage::onJointPrimitiveRemoving(Edge* j) {
    if (j->getStageType() > CLEAN_STAGE)
        jointStage(downstream)->onEdgeRemoving(j);
}

void CleanStage::onJointPrimitiveChanged(Edge* j) {
    if (j->linksTwoPrimitives()) {
        if (j->getStageType() <= CLEAN_STAGE)
            jointStage(downstream)->onEdgeAdded(j);
    } else if (j->getStageType() > CLEAN_STAGE) {
        jointStage(downstream)->onEdgeRemoving(j);
    }
}

}  // namespace VNT
