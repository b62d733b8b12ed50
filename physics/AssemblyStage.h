#pragma once

#include "physics/IStage.h"

namespace VNT {

class Primitive;

// Hands assemblies on to the sleep stage.
class AssemblyStage : public IWorldStage {
public:
    AssemblyStage(IStage* upstream, World* world);

    std::int32_t getStageType() const override { return ASSEMBLY_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    // A free primitive, as an assembly of its own, starts or stops simulating.
    void onLoneAssemblyAdded(Primitive* p);
    void onLoneAssemblyRemoving(Primitive* p);
};

}  // namespace VNT
