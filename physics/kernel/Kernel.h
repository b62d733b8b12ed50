// The last stage of a world's chain: integrates the root bodies of the awake
// assemblies under their connectors' forces, 19 substeps per kernel step.
#pragma once

#include "core/profiling/Profiler.h"
#include "physics/collision/ContactConnector.h"
#include "physics/collision/CornerFaceBatch.h"
#include "physics/kernel/KernelParcels.h"
#include "physics/kernel/KernelWorkers.h"
#include "physics/kernel/ThreadChooser.h"
#include "physics/stages/IStage.h"
#include "V3D/Array.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace VNT {

class Body;
class Connector;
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
    // Real-time connectors (the body movers) add their forces after the
    // others' in every substep. At most kRealTimePerStep of them run in a
    // kernel step: past that many, each step serves the next ones of the
    // list after those the last step served, going round, every substep of
    // the step, so that every one runs a whole step within
    // ceil(count / bound) steps (and reaches a velocity goal in it) while
    // the step's work on them stays bounded however many a scene holds;
    // the others add nothing that step. The list's order is that of their
    // insertion (a removal moves the last into the freed place), which the
    // scene's history alone decides.
    static constexpr std::int32_t kRealTimePerStep = 1 << 12;
    void insertRealTimeConnector(Connector* c);
    void removeRealTimeConnector(Connector* c);
    std::int32_t getNumRealTimeConnectors() const { return realTimeConnectors.size(); }
    // A smaller bound lets a test reach it with a small scene.
    void setRealTimePerStep(std::int32_t bound) { realTimePerStep = bound; }
    Point* newPoint(Body* body, const V3D::Vector3& worldPosition);
    void releasePoint(Point* point);
    void translateAllBodies(const V3D::Vector3& offset);

    std::int32_t getNumBodies() const { return bodies.size(); }
    std::int32_t getNumLeafBodies() const { return leafBodies.size(); }
    std::int32_t getNumPoints() const { return static_cast<std::int32_t>(points.size()); }
    std::int32_t getNumConnectors() const { return connectors.size(); }
    // Connectors inserted since the kernel was made (the collision stage
    // counts a step's from it).
    std::int64_t getConnectorsInserted() const { return connectorsInserted; }
    // A budget of connectors to insert: while it is spent, a contact's test
    // makes no new connector (it keeps those it has), and a later one makes
    // them. The collision stage opens it for a step's passes and closes it
    // (no budget) after them.
    void openConnectorBudget(std::int64_t count) { budgetEnd = connectorsInserted + count; }
    void closeConnectorBudget() { budgetEnd = INT64_MAX; }
    bool connectorBudgetSpent() const { return connectorsInserted >= budgetEnd; }
    std::int32_t getNumThrottledConnectors() const { return throttledConnectors.size(); }
    std::int32_t getMatrixSize() const;
    std::int32_t getSolverIterations() const;
    float getBodyKineticEnergy() const;
    float getConnectorPotentialEnergy() const;

    Body* getBody(int i) const { return bodies[i]; }

    // Helper threads: `count` threads in all (1: none), used for the contact
    // connectors, the forces, the integration and the collision stage's
    // shape tests once a pass has at least `threshold` items. The results are
    // the same for every count. A count of 0 (the default) lets the kernel
    // choose by measuring its steps (see ThreadChooser), between one thread
    // and one per core this process may run on, up to kDefaultMaxThreads.
    void setThreads(int count, int threshold);
    static constexpr int kDefaultMaxThreads = 8;
    static int defaultThreadCount();
    // The threads the coming steps use; the most it may use.
    int getThreadCount() const { return activeThreads; }
    int getMostThreads() const { return threadCount; }
    bool choosesThreads() const { return choosing; }
    // The wall time of a whole step of the world's chain (the stages above
    // the kernel use its threads too), for the kernel's choice of threads;
    // throttled steps are not compared.
    void stepTaken(double seconds, bool throttled);
    // The helper threads for a pass over `work` items, or null when the pass
    // is to run on the caller's thread alone (one thread, or too little work).
    // The stages above the kernel share them for their own passes.
    KernelWorkers* workersFor(int work);
    // What the helper threads' runs cost so far (zeros before the first).
    KernelWorkers::Usage getWorkerUsage() const;
    // How the last kernel step went: in how many parcels (0: the whole list
    // a substep at a time), and whether the helper threads took them.
    int getStepParcels() const { return parcels.size(); }
    const KernelParcels& getParcels() const { return parcels; }
    bool parcelsWentToHelpers() const { return parcelsOnHelpers; }
    // The fewest bodies of a parcel (or the pass threshold, when lower).
    static constexpr int kLeastParcelBodies = 64;
    // Times the integrating part of each kernel step.
    Profiling::CodeProfiler& getProfiler() const { return *profiler; }

private:
    void funnyPhysicsStep(std::int32_t stepId);
    // A kernel step of a list of contact connectors only, with no points
    // and no real-time connectors: the parcels (see KernelParcels) each
    // through every substep, on the helper threads in one run when the
    // islands pay for them.
    void stepInParcels();
    // Every substep of one parcel; its bodies take their stamps by place.
    void stepParcel(KernelParcels::Parcel& parcel, std::int32_t firstStamp, int bodyCount);
    // A kernel step of the whole list a substep at a time, its passes
    // shared by the helper threads where they are long enough.
    void stepWholeList(bool throttling);
    // The real-time connectors a kernel step serves: `count` of the list
    // from `first` on, going round (all of them while within the bound).
    void chooseRealTime(std::int32_t& first, std::int32_t& count);
    void serveRealTime(std::int32_t first, std::int32_t count, float dt, bool throttling);
    // Every connector of the list, in list order as far as the bodies see:
    // the corner-on-face connectors four at a time (see CornerFaceBatch),
    // the others one at a time. On several threads, the contact connectors
    // are computed first and their forces then added in list order together
    // with the other kinds' computeForce.
    // Answers true when the forces of the contact connectors were left for
    // gatherForces (several threads, a plan with contact connectors only).
    bool evaluateConnectors(const V3D::Array<Connector*>& list, float dt, bool throttling);
    // For the bodies at places [begin, end) (the kernel's list, then the
    // roots outside the kernel that take forces): each takes the forces
    // evaluateConnectors kept for it, in list order (the order one thread
    // adds them in).
    void gatherForces(int begin, int end);
    // Makes the per-body lists of gatherForces for the planned list; false
    // when the list has a connector that is not a contact connector or a
    // body outside the kernel.
    bool planGather(const V3D::Array<Connector*>& list);
    // Groups the list's corner-on-face connectors for the batch. The end of
    // a kernel step gives their states back to the connectors and keeps the
    // groups; a change of the list, of the kernel's bodies, of the bodies'
    // trees or of the thread count forgets them (unplan).
    void plan(const V3D::Array<Connector*>& list);
    void unplan();
    // gather: each body first takes its forces (gatherForces) on the thread
    // that integrates it.
    void integrateBodies(bool throttling, bool gather);
    // A throttled substep's integration when nothing reads the force sums
    // of the bodies that wait: only the bodies listed in `mayNotWait`
    // (those that may not wait, by place) move; the others keep their sums
    // until the step's last substep clears them.
    void integrateThoseThatMayNotWait();
    // Fills `mayNotWait`: the places of the bodies that may not wait and
    // of the waiting roots whose sums a connector of `readingTheirBodies`
    // reads, in place order.
    void listThoseThatMayNotWait();
    // Marks the runs of four bodies that integrateFour may take through the
    // kernel step (while their integration states are current).
    void planBodies();
    void addLeafBodies(Body* b);
    void removeLeafBodies(Body* b);
    void removeLeaf(Body* b);

    V3D::Array<Body*> bodies;
    V3D::Array<Body*> leafBodies;
    // Shared by reference count; the kernel deletes a point when the last
    // connector releases it.
    std::vector<std::unique_ptr<Point>> points;
    V3D::Array<Connector*> connectors;
    std::int64_t connectorsInserted = 0;
    std::int64_t budgetEnd = INT64_MAX;
    V3D::Array<Connector*> realTimeConnectors;
    // The place in realTimeConnectors the next kernel step starts serving
    // at, and the bound it serves.
    std::int32_t realTimeNext = 0;
    std::int32_t realTimePerStep = kRealTimePerStep;
    // How many real-time connectors read the force sums of bodies that wait.
    std::int32_t realTimeReadingWaiting = 0;
    // The real-time connectors that read only their own bodies' sums.
    std::vector<Connector*> readingTheirBodies;
    // In a throttled kernel step: the places of the bodies that may not wait.
    std::vector<std::int32_t> mayNotWait;
    V3D::Array<Connector*> throttledConnectors;
    std::unique_ptr<Profiling::CodeProfiler> profiler;
    // The most threads, the threads in use and whether the kernel chooses.
    int threadCount;
    int activeThreads = 1;
    bool choosing = true;
    ThreadChooser chooser;
    int parallelThreshold = 1024;
    // Made on first use, so small worlds start no thread.
    std::unique_ptr<KernelWorkers> workers;
    std::vector<ContactConnector::Slot> slots;
    // For the planned list: per position, the batch's group that starts
    // there, kInGroup at a group's other three, kSingle elsewhere.
    static constexpr std::int32_t kSingle = KernelParcels::kSingle;
    static constexpr std::int32_t kInGroup = KernelParcels::kInGroup;
    CornerFaceBatch batch;
    // Whether the groups hold spring states their connectors do not have yet.
    bool springsAhead = false;
    std::vector<std::int32_t> groupAt;
    // The positions of the planned list's contact connectors outside groups.
    std::vector<std::int32_t> singleContacts;
    // For gatherForces: per place (the kernel's bodies, then the roots
    // outside it that take forces), the forces it takes, in list order, at
    // gatherEntries[gatherStart[place] .. gatherStart[place + 1]); an entry
    // names a single contact connector's slot or a group's lane, and the
    // side (see Kernel.cpp). gatherable tells whether the planned list
    // could be laid out so.
    std::vector<std::uint32_t> gatherStart;
    std::vector<std::uint32_t> gatherEntries;
    // The integration state of each place (as the plan found them).
    std::vector<SimBody*> gatherSims;
    std::vector<Body*> gatherOutside;
    std::unordered_map<Body*, std::int32_t> gatherOutsidePlace;
    bool gatherable = false;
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
    KernelParcels parcels;
    bool parcelsOnHelpers = false;
};

}  // namespace VNT
