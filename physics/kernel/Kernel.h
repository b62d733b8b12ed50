// The last stage of a world's chain: integrates the root bodies of the awake
// assemblies under their connectors' forces, 19 substeps per kernel step.
#pragma once

#include "core/profiling/Profiler.h"
#include "physics/collision/ContactConnector.h"
#include "physics/collision/CornerFaceBatch.h"
#include "physics/stages/IStage.h"
#include "V3D/Array.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class Body;
class Connector;
class KernelWorkers;
class Point;
class SimBody;

class Kernel : public IStage {
public:
    explicit Kernel(IStage* upstream);
    ~Kernel() override;

    std::int32_t getStageType() const override { return KERNEL_STAGE; }
    void step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) override;
    Kernel* getKernel() override { return this; }

    void insertBody(Body* body);
    void removeBody(Body* body);
    void insertConnector(Connector* c);
    void removeConnector(Connector* c);
    void insertRealTimeConnector(Connector* c);
    void removeRealTimeConnector(Connector* c);
    Point* newPoint(Body* body, const V3D::Vector3& worldPosition);
    void releasePoint(Point* point);
    void translateAllBodies(const V3D::Vector3& offset);

    std::int32_t getNumBodies() const { return bodies.size(); }
    std::int32_t getNumLeafBodies() const { return leafBodies.size(); }
    std::int32_t getNumPoints() const { return static_cast<std::int32_t>(points.size()); }
    std::int32_t getNumConnectors() const { return connectors.size(); }
    std::int32_t getNumThrottledConnectors() const { return throttledConnectors.size(); }
    std::int32_t getMatrixSize() const;
    std::int32_t getSolverIterations() const;
    float getBodyKineticEnergy() const;
    float getConnectorPotentialEnergy() const;

    Body* getBody(int i) const { return bodies[i]; }

    // Helper threads: `count` threads in all (1: none), used for the contact
    // connectors and the integration once a substep has at least `threshold`
    // connectors or bodies. The results are the same for every count. The
    // default is 1: the threads wait for each other twice per substep, which
    // only pays on a machine with idle cores.
    void setThreads(int count, int threshold);
    int getThreadCount() const { return threadCount; }
    // Times the integrating part of each kernel step.
    Profiling::CodeProfiler& getProfiler() const { return *profiler; }

private:
    void funnyPhysicsStep(std::int32_t stepId);
    // Every connector of the list, in list order as far as the bodies see:
    // the corner-on-face connectors four at a time (see CornerFaceBatch),
    // the others one at a time. On several threads, the contact connectors
    // are computed first and their forces then added in list order together
    // with the other kinds' computeForce.
    void evaluateConnectors(const V3D::Array<Connector*>& list, float dt, bool throttling);
    // Groups the list's corner-on-face connectors for the batch; a change of
    // the list, and the end of a kernel step, give their states back.
    void plan(const V3D::Array<Connector*>& list);
    void unplan();
    void integrateBodies(bool throttling);
    // Marks the runs of four bodies that integrateFour may take through the
    // kernel step (while their integration states are current).
    void planBodies();
    KernelWorkers* workersFor(int work);
    void addLeafBodies(Body* b);
    void removeLeafBodies(Body* b);
    void removeLeaf(Body* b);

    V3D::Array<Body*> bodies;
    V3D::Array<Body*> leafBodies;
    // Shared by reference count; the kernel deletes a point when the last
    // connector releases it.
    std::vector<std::unique_ptr<Point>> points;
    V3D::Array<Connector*> connectors;
    V3D::Array<Connector*> realTimeConnectors;
    V3D::Array<Connector*> throttledConnectors;
    std::unique_ptr<Profiling::CodeProfiler> profiler;
    int threadCount;
    int parallelThreshold = 1024;
    // Made on first use, so small worlds start no thread.
    std::unique_ptr<KernelWorkers> workers;
    std::vector<ContactConnector::Slot> slots;
    // For the planned list: per position, the batch's group that starts
    // there, kInGroup at a group's other three, kSingle elsewhere.
    static constexpr std::int32_t kSingle = -1;
    static constexpr std::int32_t kInGroup = -2;
    CornerFaceBatch batch;
    std::vector<std::int32_t> groupAt;
    const V3D::Array<Connector*>* planned = nullptr;
    // Bodies' roots and children as the plans found them.
    std::uint32_t plannedTrees = 0;
    // Per body: whether it starts four that integrate together, or belongs
    // to such four (see Kernel.cpp); with their SimBodies.
    std::vector<std::uint8_t> bodyGroupAt;
    std::vector<SimBody*> bodySims;
    bool bodiesPlanned = false;
    std::uint32_t bodiesPlannedTrees = 0;
    std::vector<std::uint8_t> moved;
};

}  // namespace VNT
