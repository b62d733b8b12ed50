// The stages of a world's chain. Each stage owns its downstream stage, so
// deleting the head deletes the chain.
#pragma once

#include <cstdint>
#include <memory>

namespace VNT {

class Edge;
class Kernel;
class World;

class IStage {
public:
    enum StageType {
        CLEAN_STAGE = 0,
        JOINT_STAGE = 1,
        CLUMP_STAGE = 2,
        TREE_STAGE = 3,
        ASSEMBLY_STAGE = 4,
        SLEEP_STAGE = 5,
        SIM_JOB_STAGE = 6,
        KERNEL_STAGE = 7
    };

    IStage(IStage* upstream) : upstream(upstream) {}
    IStage(const IStage&) = delete;
    IStage& operator=(const IStage&) = delete;
    virtual ~IStage() = default;

    virtual std::int32_t getStageType() const = 0;
    virtual void step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) {
        downstream->step(stepId, envStepId, throttling, funnyPhysics);
    }
    virtual Kernel* getKernel() { return downstream->getKernel(); }

    IStage* getUpstream() const { return upstream; }
    IStage* getDownstream() const { return downstream.get(); }

protected:
    IStage* upstream;
    // The next stage of the chain; going, it takes the rest of the chain.
    std::unique_ptr<IStage> downstream;
};

class IWorldStage : public IStage {
public:
    IWorldStage(IStage* upstream, World* world) : IStage(upstream), world(world) {}

    virtual void onEdgeAdded(Edge* edge) = 0;
    virtual void onEdgeRemoving(Edge* edge) = 0;
    virtual std::int32_t getMetric(std::int32_t kind) { return getDownstreamWorldStage()->getMetric(kind); }

    World* getWorld() const { return world; }
    IWorldStage* getDownstreamWorldStage() const { return static_cast<IWorldStage*>(downstream.get()); }

protected:
    World* world;
};

}  // namespace VNT
