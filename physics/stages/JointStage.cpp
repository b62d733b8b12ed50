/*
 * Lets an edge go on to the clump stage once both its primitives are past this stage, and holds it
 * here until then. A held edge is in the waiting set and is also filed under each of its
 * primitives, so an arriving primitive finds its edges without a full search. When a primitive
 * leaves, its joints come back here to wait for its return.
 */
#include "physics/stages/JointStage.h"

#include "physics/joints/Joint.h"
#include "physics/Primitive.h"
#include "physics/stages/ClumpStage.h"

#include <vector>

namespace VNT {

JointStage::JointStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = std::make_unique<ClumpStage>(this, world);
}

static ClumpStage* clumpStage(IStage* s) { return static_cast<ClumpStage*>(s); }

bool JointStage::qualifies(const Primitive* p) { return p && p->getStageType() > JOINT_STAGE; }

void JointStage::hold(Edge* e) {
    waitingJoints.insert(e);
    for (Primitive* p : {e->primitive0, e->primitive1})
        if (p)
            waitingByPrimitive.emplace(p, e);
}

void JointStage::release(Edge* e) {
    waitingJoints.erase(e);
    for (Primitive* p : {e->primitive0, e->primitive1}) {
        if (!p)
            continue;
        // One primitive can have several waiting edges, so only the entry for this edge is erased,
        // not the whole key.
        auto range = waitingByPrimitive.equal_range(p);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == e) {
                waitingByPrimitive.erase(it);
                break;
            }
        }
    }
}

void JointStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    if (qualifies(e->primitive0) && qualifies(e->primitive1))
        clumpStage(downstream.get())->onEdgeAdded(e);
    else
        hold(e);
}

void JointStage::onEdgeRemoving(Edge* e) {
    if (e->getStageType() > JOINT_STAGE)
        clumpStage(downstream.get())->onEdgeRemoving(e);
    else
        release(e);
    // Both branches leave the edge at this stage, so one move up returns it to the clean stage.
    e->removeFromStage();
}

void JointStage::waitingJointsOf(Primitive* p, std::vector<Edge*>& out) const {
    auto range = waitingByPrimitive.equal_range(p);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
}

void JointStage::onPrimitiveAdded(Primitive* p) {
    p->putInStage(this);
    // The primitive goes down before its edges are checked, since qualifies asks for a stage past
    // this one.
    clumpStage(downstream.get())->onPrimitiveAdded(p);
    // The ready edges are gathered first because release erases from the map this loop walks.
    std::vector<Edge*> ready;
    auto range = waitingByPrimitive.equal_range(p);
    for (auto it = range.first; it != range.second; ++it)
        if (qualifies(it->second->primitive0) && qualifies(it->second->primitive1))
            ready.push_back(it->second);
    for (Edge* e : ready) {
        release(e);
        clumpStage(downstream.get())->onEdgeAdded(e);
    }
}

void JointStage::onPrimitiveRemoving(Primitive* p) {
    std::vector<Edge*> attached;
    for (Edge* e = p->firstJoint(); e; e = p->nextJoint(e)) {
        const Joint::JointType t = static_cast<Joint*>(e)->getJointType();
        // Anchor and free joints are left out because the clump stage makes and removes them
        // itself.
        if (t != Joint::ANCHOR_JOINT && t != Joint::FREE_JOINT && e->getStageType() > JOINT_STAGE)
            attached.push_back(e);
    }
    for (Edge* e : attached) {
        clumpStage(downstream.get())->onEdgeRemoving(e);
        // The clump stage has moved the edge back up to this stage, so it needs only filing.
        hold(e);
    }
    clumpStage(downstream.get())->onPrimitiveRemoving(p);
    p->removeFromStage();
}

}  // namespace VNT
