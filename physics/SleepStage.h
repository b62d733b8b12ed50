#pragma once

#include "physics/IStage.h"

namespace VNT {

class Primitive;

// Passes every assembly on awake and announces it to the world.
class SleepStage : public IWorldStage {
public:
    SleepStage(IStage* upstream, World* world);

    std::int32_t getStageType() const override { return SLEEP_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    void onLoneAssemblyAdded(Primitive* p);
    void onLoneAssemblyRemoving(Primitive* p);
    // Every assembly stays awake until sleeping exists.
    void wakeAssembly(Primitive* p, bool propagate) {}
    std::int32_t getMetric(std::int32_t kind) override;
};

}  // namespace VNT
