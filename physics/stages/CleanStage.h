#pragma once

#include "physics/stages/IStage.h"

namespace VNT {

class Primitive;

// Head of the chain: holds the edges that lack two different primitives.
class CleanStage : public IWorldStage {
public:
    CleanStage(IStage* upstream, World* world);

    std::int32_t getStageType() const override { return CLEAN_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    void onPrimitiveAdded(Primitive* p);
    void onPrimitiveRemoving(Primitive* p);
    void onJointPrimitiveRemoving(Edge* joint);
    void onJointPrimitiveChanged(Edge* joint);
};

}  // namespace VNT
