#pragma once

#include "physics/IStage.h"

namespace VNT {

class Primitive;

// Holds the primitives of the world and the edges that stay inside or
// between assemblies. Until clumps exist, a free primitive is an assembly
// of its own and goes down to the kernel alone.
class TreeStage : public IWorldStage {
public:
    TreeStage(IStage* upstream, World* world);

    std::int32_t getStageType() const override { return TREE_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    void onPrimitiveAdded(Primitive* p);
    void onPrimitiveRemoving(Primitive* p);
    void update();
    void step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) override;
    std::int32_t getMetric(std::int32_t kind) override;

private:
    std::int32_t maxTreeDepth = 0;
};

}  // namespace VNT
