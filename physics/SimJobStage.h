#pragma once

#include "physics/IStage.h"

namespace VNT {

class Primitive;

// Puts the bodies of awake assemblies and the edges that reach it into the kernel.
class SimJobStage : public IWorldStage {
public:
    SimJobStage(IStage* upstream, World* world);

    std::int32_t getStageType() const override { return SIM_JOB_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    void onLoneAssemblyAdded(Primitive* p);
    void onLoneAssemblyRemoving(Primitive* p);
    void uiStep() {}
    std::int32_t getMetric(std::int32_t kind) override { return 0; }
    Kernel* getKernelStage() const;
};

}  // namespace VNT
