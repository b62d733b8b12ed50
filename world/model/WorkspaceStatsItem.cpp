/*
 * Builds a tree of named statistics once, in the constructor, and leaves the numbers to be fetched
 * later. A typed item holds a small getter that asks the workspace, world, kernel or run service
 * at the moment it is called, while a profiling item is made from one of their profilers. No value
 * is stored or refreshed here, so a new statistic needs just a getter and a place in the tree.
 */
#include "world/model/WorkspaceStatsItem.h"

#include "core/stats/ProfilingItem.h"
#include "core/stats/TypedStatsItem.h"
#include "physics/kernel/Kernel.h"
#include "physics/stages/SleepStage.h"
#include "physics/World.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace VNT {

const char sWorkspaceStatsItem[] = "WorkspaceStatsItem";

namespace {

// T must be named in each call, because it cannot be deduced from a lambda that is passed as a
// std::function. The item gets its name before it joins the tree, and after the local pointer ends
// it lives on through its parent.
template <class T>
void addTyped(Stats::Item* parent, const char* name, std::function<T()> getter) {
    std::shared_ptr<Stats::TypedStatsItem<T>> item =
        Creatable<Instance>::createInstance<Stats::TypedStatsItem<T>>(std::move(getter));
    item->setName(name);
    item->setParent(parent);
}

// A share of the run loop's last cycle, in percent.
double share(RunService* run, double part) {
    const double total = run ? run->getLoopTime() : 0.0;
    // A null run service or a loop time of zero gives 0 instead of a division by zero. A part of
    // 0.004 in a cycle of 0.016 gives 25.
    return total > 0.0 ? part / total * 100.0 : 0.0;
}

}  // namespace

// There is no creator to register, since the class is declared non-creatable and its constructor
// needs a workspace and a world.
void WorkspaceStatsItem::registerClass() { classDescriptor(); }

WorkspaceStatsItem::WorkspaceStatsItem(Workspace* workspace, World* world, RunService* run) {
    setName("Workspace");
    addTyped<double>(this, "FPS", [workspace] {
        // The rate is the number of data-model steps divided by the time that the profiler reports
        // for them: 90 entries in 3.0 seconds give 30. Before any time is recorded it is 0.
        const Profiling::Profiler::Stats s = workspace->getDataModelStepProfiler().getStats(3.0);
        return s.time > 0.0 ? s.entries / s.time : 0.0;
    });
    addTyped<float>(this, "Environment Speed %", [world] { return world->getUnthrottledRatio(); });
    addTyped<double>(this, "Physics CPU %", [run] { return run ? share(run, run->getStepTime()) : 0.0; });
    addTyped<double>(this, "Render CPU %", [run] { return run ? share(run, run->getFrameSyncWaitTime()) : 0.0; });
    addTyped<double>(this, "Ui CPU %", [run] { return run ? share(run, run->getUiTime()) : 0.0; });
    addTyped<double>(this, "Idle CPU %", [run] {
        // Without a measured cycle the idle share is 0, not 100, in line with the other shares.
        if (!run || run->getLoopTime() <= 0.0)
            return 0.0;
        const double busy = run->getUiTime() + run->getFrameSyncWaitTime() + run->getStepTime();
        // The three parts are timed separately and may add up to more than the cycle, hence the
        // floor at 0. With 0.002, 0.004 and 0.006 in a cycle of 0.016, busy is 0.012 and the
        // result is 25.
        return std::max(0.0, 1.0 - busy / run->getLoopTime()) * 100.0;
    });

    // Fetched once and captured by the kernel getters below, which therefore stay with this
    // kernel.
    Kernel* kernel = world->getKernel();
    std::shared_ptr<Stats::ProfilingItem> step = createProfilingItem(workspace->getDataModelStepProfiler());
    std::shared_ptr<Stats::ProfilingItem> workspaceStep =
        step->createProfilingItem(workspace->getWorkspaceStepProfiler());
    // Each call on an item hangs the new item below it, so the nesting is data-model step,
    // workspace step, world step, and then the stages of the world step.
    std::shared_ptr<Stats::ProfilingItem> worldStep = workspaceStep->createProfilingItem(world->getProfilerWorldStep());
    worldStep->createProfilingItem(world->getProfilerAssemblyStep());
    worldStep->createProfilingItem(world->getProfilerUiStep());
    worldStep->createProfilingItem(world->getProfilerBroadphase());
    SleepStage* sleep = world->getSleepStage();
    worldStep->createProfilingItem(sleep->getProfilerWake());
    worldStep->createProfilingItem(sleep->getProfilerCollision());
    worldStep->createProfilingItem(sleep->getProfilerSleep());
    worldStep->createProfilingItem(kernel->getProfiler());
    // These three are siblings of the workspace step, not parts of it.
    step->createProfilingItem(workspace->getAssembleProfiler());
    step->createProfilingItem(workspace->getSteppedProfiler());
    step->createProfilingItem(workspace->getHeartbeatProfiler());

    std::shared_ptr<Stats::Item> worldItem = createChildItem("World");
    addTyped<int>(worldItem.get(), "Primitives", [world] { return world->getNumPrimitives(); });
    addTyped<int>(worldItem.get(), "Joints", [world] { return world->getNumJoints(); });
    addTyped<int>(worldItem.get(), "Contacts", [world] { return world->getNumContacts(); });

    std::shared_ptr<Stats::Item> contacts = createChildItem("Contacts");
    // The index alone selects the metric, so index and label must be changed together.
    addTyped<int>(contacts.get(), "CtctStageCtcts", [world] { return world->getMetric(0); });
    addTyped<int>(contacts.get(), "SteppingCtcts", [world] { return world->getMetric(1); });
    addTyped<int>(contacts.get(), "TouchingCtcts", [world] { return world->getMetric(2); });
    addTyped<int>(contacts.get(), "MaxTreeDepth", [world] { return world->getMetric(3); });
    addTyped<int>(contacts.get(), "# link(p)", [world] { return world->getNumLinkCalls(); });
    addTyped<int>(contacts.get(), "Hash Nodes Out", [world] { return world->getNumHashNodes(); });
    addTyped<int>(contacts.get(), "Max Bucket Size", [world] { return world->getMaxBucketSize(); });

    std::shared_ptr<Stats::Item> kernelItem = createChildItem("Kernel");
    addTyped<int>(kernelItem.get(), "SolverIterations", [kernel] { return kernel->getSolverIterations(); });
    addTyped<int>(kernelItem.get(), "MatrixSize", [kernel] { return kernel->getMatrixSize(); });
    addTyped<int>(kernelItem.get(), "Bodies", [kernel] { return kernel->getNumBodies(); });
    addTyped<int>(kernelItem.get(), "Constraints", [kernel] { return kernel->getNumConnectors(); });
    addTyped<int>(kernelItem.get(), "Points", [kernel] { return kernel->getNumPoints(); });

    std::shared_ptr<Stats::Item> files = createChildItem("File Operations");
    // Summed anew at each call, so it follows a later setLoadTimes: 2.0, 0.5 and 0.25 seconds give
    // 2.75.
    addTyped<double>(files.get(), "Total Load Time", [workspace] {
        return workspace->getSyncDownloadTime() + workspace->getXmlLoadTime() + workspace->getJoinAllTime();
    });
    addTyped<double>(files.get(), "SyncHttpGet Time", [workspace] { return workspace->getSyncDownloadTime(); });
    addTyped<double>(files.get(), "XML Load Time", [workspace] { return workspace->getXmlLoadTime(); });
    addTyped<double>(files.get(), "Join All Time", [workspace] { return workspace->getJoinAllTime(); });
}

}  // namespace VNT
