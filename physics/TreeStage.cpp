/*
 * Takes in primitives and edges, and treats a free joint as the sign of a lone assembly: adding
 * one sends its primitive0 downstream, removing it takes that primitive out again.
 */
#include "physics/TreeStage.h"

#include "physics/AssemblyStage.h"
#include "physics/Joint.h"
#include "physics/Primitive.h"

namespace VNT {

TreeStage::TreeStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = new AssemblyStage(this, world);
}

static AssemblyStage* assemblyStage(IStage* s) { return static_cast<AssemblyStage*>(s); }

static bool isFreeGround(const Edge* e) {
    // The contact test comes first because the cast to Joint holds only for edges that are not
    // contacts.
    return !e->isContact() && static_cast<const Joint*>(e)->getJointType() == Joint::FREE_JOINT;
}

void TreeStage::onPrimitiveAdded(Primitive* p) { p->putInStage(this); }

void TreeStage::onPrimitiveRemoving(Primitive* p) { p->removeFromStage(); }

void TreeStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    Primitive::insertEdge(e);
    if (isFreeGround(e))
        assemblyStage(downstream)->onLoneAssemblyAdded(e->primitive0);
}

// Works from the bottom up: the lower stages let go of the edge and of its lone assembly before
// the edge leaves the primitives' lists and this stage.
void TreeStage::onEdgeRemoving(Edge* e) {
    if (e->getStageType() > TREE_STAGE)
        assemblyStage(downstream)->onEdgeRemoving(e);
    if (isFreeGround(e))
        assemblyStage(downstream)->onLoneAssemblyRemoving(e->primitive0);
    Primitive::removeEdge(e);
    e->removeFromStage();
}

void TreeStage::update() {}

void TreeStage::step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) {
    update();
    downstream->step(stepId, envStepId, throttling, funnyPhysics);
}

std::int32_t TreeStage::getMetric(std::int32_t kind) {
    return kind == 3 ? maxTreeDepth : IWorldStage::getMetric(kind);
}

}  // namespace VNT
