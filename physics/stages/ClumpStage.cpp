#include "physics/stages/ClumpStage.h"

#include "physics/assembly/Clump.h"
#include "physics/joints/Joint.h"
#include "physics/Primitive.h"
#include "physics/stages/SleepStage.h"
#include "physics/stages/TreeStage.h"
#include "physics/World.h"

namespace VNT {

ClumpStage::ClumpStage(IStage* upstream, World* world) : IWorldStage(upstream, world) {
    downstream = std::make_unique<TreeStage>(this, world);
}

// The stages below go first: clumps still there (the world goes with
// primitives in it) let go of their primitives while the ground joints
// those hang on still exist.
ClumpStage::~ClumpStage() { downstream.reset(); }

std::unique_ptr<Joint> ClumpStage::makeGroundJoint(Primitive* p, bool anchor) {
    if (anchor)
        return std::make_unique<AnchorJoint>(p);
    return std::make_unique<FreeJoint>(p);
}

static TreeStage* treeStage(IStage* s) { return static_cast<TreeStage*>(s); }

void ClumpStage::onPrimitiveAdded(Primitive* p) {
    p->putInStage(this);
    treeStage(downstream.get())->onPrimitiveAdded(p);
    p->groundJoint = makeGroundJoint(p, p->isAnchored());
    Joint* ground = p->groundJoint.get();
    ground->putInStage(this);
    treeStage(downstream.get())->onEdgeAdded(ground);
}

void ClumpStage::onPrimitiveRemoving(Primitive* p) {
    // The world has destroyed the other joints and the joint stage has taken
    // back the rest, so only the ground joint is left.
    Joint* ground = p->groundJoint.get();
    if (ground)
        treeStage(downstream.get())->onEdgeRemoving(ground);
    treeStage(downstream.get())->onPrimitiveRemoving(p);
    if (ground)
        ground->clearStage();
    p->groundJoint.reset();
    p->removeFromStage();
}

void ClumpStage::swapGroundJoint(Primitive* p, bool anchor) {
    Joint* old = p->groundJoint.get();
    std::unique_ptr<Joint> made = makeGroundJoint(p, anchor);
    Joint* ground = made.get();
    ground->putInStage(this);
    treeStage(downstream.get())->onEdgeAdded(ground);
    if (old)
        onEdgeRemoving(old);
    // The old joint goes only now, after the stages let go of it.
    p->groundJoint = std::move(made);
}

void ClumpStage::anchorPrimitive(Primitive* p) { swapGroundJoint(p, true); }

void ClumpStage::unanchorPrimitive(Primitive* p) { swapGroundJoint(p, false); }

void ClumpStage::onPrimitiveCanSleepChanged(Primitive* p) {
    treeStage(downstream.get())->update();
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
    treeStage(downstream.get())->onEdgeAdded(e);
    if (!e->isContact() && static_cast<Joint*>(e)->isUiStepped())
        uiSteppedJoints.insert(e);
}

void ClumpStage::onEdgeRemoving(Edge* e) {
    if (!e->isContact() && static_cast<Joint*>(e)->isUiStepped())
        uiSteppedJoints.erase(e);
    if (e->getStageType() > CLUMP_STAGE)
        treeStage(downstream.get())->onEdgeRemoving(e);
    e->removeFromStage();
}

void ClumpStage::assemblyStep() { treeStage(downstream.get())->update(); }

void ClumpStage::uiStep(std::int32_t envStepId) {
    for (Edge* e : uiSteppedJoints)
        static_cast<Joint*>(e)->uiStep(envStepId);
}

}  // namespace VNT
