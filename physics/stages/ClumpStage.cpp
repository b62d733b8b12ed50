#include "physics/stages/ClumpStage.h"

#include "physics/assembly/Clump.h"
#include "physics/joints/Joint.h"
#include "physics/Primitive.h"
#include "physics/stages/SleepStage.h"
#include "physics/stages/TreeStage.h"
#include "physics/World.h"

namespace VNT {

ClumpStage::ClumpStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = new TreeStage(this, world);
}

static TreeStage* treeStage(IStage* s) { return static_cast<TreeStage*>(s); }

static Joint* findGroundJoint(Primitive* p, Joint::JointType type) {
    for (Edge* e = p->firstJoint(); e; e = p->nextJoint(e))
        if (static_cast<Joint*>(e)->getJointType() == type)
            return static_cast<Joint*>(e);
    return nullptr;
}

void ClumpStage::onPrimitiveAdded(Primitive* p) {
    p->putInStage(this);
    treeStage(downstream)->onPrimitiveAdded(p);
    Joint* ground = p->isAnchored() ? static_cast<Joint*>(new AnchorJoint(p)) : new FreeJoint(p);
    ground->putInStage(this);
    treeStage(downstream)->onEdgeAdded(ground);
}

void ClumpStage::onPrimitiveRemoving(Primitive* p) {
    // The world has destroyed the other joints and the joint stage has taken
    // back the rest, so only the ground joint is left.
    Joint* ground = findGroundJoint(p, Joint::FREE_JOINT);
    if (!ground)
        ground = findGroundJoint(p, Joint::ANCHOR_JOINT);
    if (ground)
        treeStage(downstream)->onEdgeRemoving(ground);
    treeStage(downstream)->onPrimitiveRemoving(p);
    if (ground) {
        ground->clearStage();
        delete ground;
    }
    p->removeFromStage();
}

void ClumpStage::swapGroundJoint(Primitive* p, bool anchor) {
    Joint* old = findGroundJoint(p, anchor ? Joint::FREE_JOINT : Joint::ANCHOR_JOINT);
    Joint* ground = anchor ? static_cast<Joint*>(new AnchorJoint(p)) : new FreeJoint(p);
    ground->putInStage(this);
    treeStage(downstream)->onEdgeAdded(ground);
    if (old) {
        onEdgeRemoving(old);
        delete old;
    }
}

void ClumpStage::anchorPrimitive(Primitive* p) { swapGroundJoint(p, true); }

void ClumpStage::unanchorPrimitive(Primitive* p) { swapGroundJoint(p, false); }

void ClumpStage::onPrimitiveCanSleepChanged(Primitive* p) {
    treeStage(downstream)->update();
    Clump* assembly = p->getClump();
    if (!assembly)
        return;
    const bool before = assembly->getAllCanSleep();
    assembly->setAllCanSleepDirty();
    if (assembly->getAllCanSleep() != before)
        world->getSleepStage()->wakeAssembly(assembly, false);
}

void ClumpStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    treeStage(downstream)->onEdgeAdded(e);
    if (!e->isContact() && static_cast<Joint*>(e)->isUiStepped())
        uiSteppedJoints.insert(e);
}

void ClumpStage::onEdgeRemoving(Edge* e) {
    if (!e->isContact() && static_cast<Joint*>(e)->isUiStepped())
        uiSteppedJoints.erase(e);
    if (e->getStageType() > CLUMP_STAGE)
        treeStage(downstream)->onEdgeRemoving(e);
    e->removeFromStage();
}

void ClumpStage::assemblyStep() { treeStage(downstream)->update(); }

void ClumpStage::uiStep(std::int32_t envStepId) {
    for (Edge* e : uiSteppedJoints)
        static_cast<Joint*>(e)->uiStep(envStepId);
}

}  // namespace VNT
