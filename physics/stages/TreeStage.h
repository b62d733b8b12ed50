// Holds the primitives of the world and keeps a spanning tree over them and
// the ground, made of the tree-building joints (anchor, weld, snap, motor,
// free) chosen by a fixed strength order. From the tree it arranges the
// primitives into clumps and the clumps into assemblies, and decides which
// edges and which assemblies go further down. Changes are batched: the
// assemblies and non-tree edges they touch are re-evaluated by the next
// update.
#pragma once

#include "physics/collision/SlotAllocator.h"
#include "physics/CreationSerial.h"
#include "physics/stages/IStage.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace VNT {

class AssemblyStage;
class Clump;
class IPipelined;
class Joint;
class Primitive;

class TreeStage : public IWorldStage {
public:
    TreeStage(IStage* upstream, World* world);
    ~TreeStage() override;

    std::int32_t getStageType() const override { return TREE_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    void onPrimitiveAdded(Primitive* p);
    void onPrimitiveRemoving(Primitive* p);
    // Re-evaluates the dirty assemblies and the pending edges.
    void update();
    void step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) override;
    // Kind 3: the deepest re-rooting walk so far.
    std::int32_t getMetric(std::int32_t kind) override;

    bool isDirty() const { return dirty; }
    std::int32_t getMaxTreeDepth() const { return maxTreeDepth; }

    // The strength order of tree joints: whether x precedes (is stronger
    // than) y.
    static bool precedes(const Joint* x, const Joint* y);
    // rootPriority x floor(largest face area).
    static std::int64_t weightOf(const Primitive* p);
    static bool isTreeJoint(const Edge* e);

private:
    AssemblyStage* assemblyStage() const;
    bool isBelow(const IPipelined* object) const;
    void defer(Edge* e);
    void forwardTest(Edge* e);
    void insertIntoTree(Joint* j);
    Joint* findReplacement(Primitive* q, Primitive*& newParent);
    void swap(Joint* out, Joint* in, Primitive* parent);
    void reroot(Joint* t, Primitive* parent, std::int32_t depth);
    void arrangeClumps(Joint* t, Primitive* parent);
    void markDirty(Clump* assembly);
    void markAssembliesOf(const Edge* e);
    void pull(Clump* c);
    void takeOutBelow(Clump* c);
    Clump* makeClump(Primitive* root);
    void destroyClump(Clump* c);
    void flagExternalEdges(const Edge* e);
    void unqueuePending(Edge* e);

    std::int32_t maxTreeDepth = 0;
    bool dirty = false;
    std::set<Clump*, SerialOrder> dirtyAssemblies;
    // Edges waiting for the next update, each knowing its position; the
    // update takes them in serial order. Sorted from the highest serial down
    // while pendingSorted holds, so the next one is at the back.
    std::vector<Edge*> pendingEdges;
    bool pendingSorted = true;
    // Every clump of the world lives in one of these slots: the tree stage
    // makes and ends them.
    SlotAllocator clumps;
};

}  // namespace VNT
