// Keeps one simulation job per awake assembly: when the sleep stage wakes an
// assembly its root body enters the kernel with a job; when it sleeps or
// leaves, both go. Edges that reach this stage are placed in the kernel
// stage, where they make their connectors.
#pragma once

#include "physics/stages/IStage.h"

#include <cstdint>
#include <list>
#include <memory>

namespace VNT {

class Clump;
class Primitive;
class SimJob;

class SimJobStage : public IWorldStage {
public:
    SimJobStage(IStage* upstream, World* world);

    std::int32_t getStageType() const override { return SIM_JOB_STAGE; }
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    // No stage below answers a statistic.
    std::int32_t getMetric(std::int32_t kind) override { return 0; }

    void onAssemblyAdded(Clump* assembly);
    void onAssemblyRemoving(Clump* assembly);
    void insertSimJob(SimJob* job);
    // Hands the job's members to the next job (the first after the last).
    void removeSimJob(SimJob* job);
    // The job after the given one, or the first after the last.
    SimJob* nextJob(SimJob* job) const;
    // Tells the parts of every simulated assembly that they move.
    void uiStep();

    // The job of the primitive's assembly, or null.
    static SimJob* getSimJobOf(const Primitive* p);

    const std::list<SimJob*>& getJobs() const { return jobs; }
    Kernel* getKernelStage() const;

    SimJobStage(const SimJobStage&) = delete;
    SimJobStage& operator=(const SimJobStage&) = delete;
    ~SimJobStage() override;

private:
    // Every job; those the stage made for awake assemblies (madeByStage)
    // are its own and go with their assemblies or with the stage.
    std::list<SimJob*> jobs;
};

}  // namespace VNT
