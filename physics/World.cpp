#include "physics/World.h"

#include "physics/assembly/Clump.h"
#include "physics/collision/ContactManager.h"
#include "physics/geometry/Geometry.h"
#include "physics/joints/FacePlanes.h"
#include "physics/joints/Joint.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/FlushDenormals.h"
#include "physics/kernel/Kernel.h"
#include "physics/kernel/KernelWorkers.h"
#include "physics/Primitive.h"
#include "physics/stages/CleanStage.h"
#include "physics/stages/ClumpStage.h"
#include "physics/stages/JointStage.h"
#include "physics/stages/SimJobStage.h"
#include "physics/stages/SleepStage.h"
#include "physics/stages/TreeStage.h"
#include "V3D/System.h"

#include "core/settings/PhysicsThrottle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

namespace VNT {

// The mode itself is held with the diagnostics settings, which show and
// store it; both enumerations have the same values.
static_assert(int(World::DefaultAuto) == int(PhysicsThrottle::DefaultAuto) &&
                  int(World::Disabled) == int(PhysicsThrottle::Disabled) &&
                  int(World::Random) == int(PhysicsThrottle::Random) &&
                  int(World::Always) == int(PhysicsThrottle::Always),
              "throttle modes must match");

World::EThrottle World::getThrottle() { return static_cast<EThrottle>(PhysicsThrottle::getMode()); }

void World::setThrottle(EThrottle mode) { PhysicsThrottle::setMode(static_cast<PhysicsThrottle::Mode>(mode)); }

World::World()
    : contactManager(std::make_unique<ContactManager>(this)),
      head(std::make_unique<CleanStage>(nullptr, this)),
      wallClock(&V3D::System::getTick),
      profilingWorldStep(std::make_unique<Profiling::CodeProfiler>("World Step")),
      profilingPreStep(std::make_unique<Profiling::CodeProfiler>("Pre Step")),
      profilingAssemblyStep(std::make_unique<Profiling::CodeProfiler>("Assembly Step")),
      profilingUiStep(std::make_unique<Profiling::CodeProfiler>("UI Step")),
      profilingPreStep8Inner(std::make_unique<Profiling::CodeProfiler>("Pre Step 8 Inner")),
      profilingBroadphase(std::make_unique<Profiling::CodeProfiler>("Broadphase")) {
    Profiling::CodeProfiler* parent = profilingWorldStep.get();
    profilingPreStep->setParent(parent);
    profilingAssemblyStep->setParent(parent);
    profilingUiStep->setParent(parent);
    profilingPreStep8Inner->setParent(parent);
    profilingBroadphase->setParent(parent);
    getKernel()->getProfiler().setParent(parent);
    sleepStage = getSleepStage();
    sleepStage->getProfilerCollision().setParent(parent);
    sleepStage->getProfilerWake().setParent(parent);
    sleepStage->getProfilerSleep().setParent(parent);
}

World::~World() {
    // The chain first, while the profilers its kernel reports to and the
    // contact manager still exist.
    head.reset();
    contactManager.reset();
}

IStage* World::findStage(int type) const {
    IStage* s = head.get();
    while (s && s->getStageType() != type)
        s = s->getDownstream();
    return s;
}

Kernel* World::getKernel() const { return head->getKernel(); }
ClumpStage* World::getClumpStage() const { return static_cast<ClumpStage*>(findStage(IStage::CLUMP_STAGE)); }
TreeStage* World::getTreeStage() const { return static_cast<TreeStage*>(findStage(IStage::TREE_STAGE)); }
SleepStage* World::getSleepStage() const { return static_cast<SleepStage*>(findStage(IStage::SLEEP_STAGE)); }
SimJobStage* World::getSimJobStage() const { return static_cast<SimJobStage*>(findStage(IStage::SIM_JOB_STAGE)); }
std::int32_t World::getMetric(std::int32_t kind) const { return head->getMetric(kind); }
std::int32_t World::getNumHashNodes() const { return contactManager->entryCount(); }
std::int32_t World::getMaxBucketSize() const { return contactManager->maxBucketSize(); }

bool World::isAwake(const Primitive* p) const { return sleepStage->isAwake(p->getClump()); }

bool World::isAssemblyRoot(const Primitive* p) const {
    const Clump* c = p->getClump();
    return c && c->getRootPrimitive() == p;
}

void World::collectAwakePrimitives(V3D::Array<Primitive*>& out) {
    out.resize(0, false);
    if (sleepStage->getNumAwake() * 4 >= primitives.size()) {
        // Most of the world is awake: the plain scan is the cheaper one.
        for (int i = 0; i < primitives.size(); ++i)
            if (isAwake(primitives[i]))
                out.append(primitives[i]);
        return;
    }
    for (int s = SleepStage::WOKEN_SPREADING; s <= SleepStage::AWAKE; ++s) {
        for (Clump* c : sleepStage->getAssemblies(s)) {
            if (!sleepStage->isAwake(c))
                continue;
            for (Primitive* p = c->beginPrimitives(); p; p = c->next(p))
                if (p->world == this && p->getClump() == c)
                    out.append(p);
        }
    }
    Primitive** first = out.getCArray();
    std::sort(first, first + out.size(),
              [](const Primitive* a, const Primitive* b) { return a->worldIndex < b->worldIndex; });
}

// The number of whole kernel steps in dt, at least one. A dt that is not a
// number counts as none; one too large for the counter is capped.
static int kernelStepsIn(float dt) {
    const float steps = std::floor(240.0f * dt);
    if (!(steps >= 1.0f))
        return 1;
    if (steps >= 2147483647.0f)
        return 2147483647;
    return static_cast<int>(steps);
}

float World::step(float dt, bool funnyPhysics, const StepRegions& regions) {
    // The whole step computes in the kernel's mode; the caller's comes back
    // after it.
    const FlushDenormals floatMode;
    Profiling::CodeProfilerScope worldStep(*profilingWorldStep);
    stepRegions = regions;
    awakeBound = true;
    admitForStep();
    const double start = wallClock();
    const int numSteps = kernelStepsIn(dt);
    const std::int32_t envStepId = stepCounter / 8;

    {
        Profiling::CodeProfilerScope scope(*profilingAssemblyStep);
        getClumpStage()->assemblyStep();
        countAwake();
    }

    {
        Profiling::CodeProfilerScope scope(*profilingUiStep);
        // Move on before raising: a listener may remove the joint at once.
        for (auto it = breakableJoints.begin(); it != breakableJoints.end();) {
            Joint* j = static_cast<Joint*>(*it);
            ++it;
            if (j->getStageType() == IStage::KERNEL_STAGE && j->isBroken())
                raise(AutoDestroy{j});
        }
        touchedFirst.resize(0, false);
        touchedSecond.resize(0, false);
        getClumpStage()->uiStep(envStepId);
        getSimJobStage()->uiStep();
    }

    {
        // The extents of a sleeping or anchored primitive are brought up to
        // date by whoever reads them (getFastFuzzyExtents); only the awake
        // assemblies' roots are refreshed here.
        Profiling::CodeProfilerScope scope(*profilingPreStep);
        collectAwakePrimitives(awakePrimitives);
        for (int i = 0; i < awakePrimitives.size(); ++i) {
            Primitive* p = awakePrimitives[i];
            if (isAssemblyRoot(p))
                p->getBody()->refreshFromParent();
        }
    }

    const EThrottle mode = getThrottle();
    bool throttling = false;
    int unthrottled = 0;
    for (int i = 0; i < numSteps; ++i) {
        const std::chrono::steady_clock::time_point stepStart = std::chrono::steady_clock::now();
        {
            Profiling::CodeProfilerScope scope(*profilingPreStep8Inner);
            collectAwakePrimitives(movingPrimitives);
            // The primitives whose frames are current only write their own
            // extents: those go on the kernel's helper threads first.
            Primitive* const* moving = movingPrimitives.getCArray();
            const int count = movingPrimitives.size();
            if (KernelWorkers* pool = getKernel()->workersFor(count)) {
                extentsDone.resize(static_cast<std::size_t>(count));
                std::uint8_t* done = extentsDone.data();
                pool->run(count, [moving, done](int begin, int end) {
                    for (int k = begin; k < end; ++k) {
                        done[k] = moving[k]->getBody()->isFresh() ? 1 : 0;
                        if (done[k])
                            moving[k]->getFastFuzzyExtents();
                    }
                });
                for (int k = 0; k < count; ++k)
                    if (!done[k])
                        moving[k]->getFastFuzzyExtents();  // the frame first, for every member
            } else {
                // The primitives and their bodies lie scattered over the
                // heap: each is fetched a few primitives ahead.
                for (int k = 0; k < count; ++k) {
                    if (k + 8 < count)
                        moving[k + 8]->prefetchForExtents();
                    if (k + 4 < count)
                        __builtin_prefetch(moving[k + 4]->getBody());
                    moving[k]->getFastFuzzyExtents();
                }
            }
        }
        {
            Profiling::CodeProfilerScope scope(*profilingBroadphase);
            if (!funnyPhysics)
                chargeMoves(contactManager->onPrimitivesMoved(
                    movingPrimitives, getKernel()->workersFor(movingPrimitives.size()), kContactAllowance));
        }

        const std::int64_t connectorsBefore = getKernel()->getConnectorsInserted();
        if (!funnyPhysics)
            tunnelGuard.start(movingPrimitives);
        head->step(stepCounter, envStepId, throttling, funnyPhysics);
        if (!funnyPhysics)
            tunnelGuard.finish(movingPrimitives, *getKernel(), *contactManager);
        lastStepWork.contactsTested = sleepStage->getContactsTested();
        lastStepWork.connectorsMade = getKernel()->getConnectorsInserted() - connectorsBefore;
        lastStepWork.sweptWalk = funnyPhysics ? 0 : tunnelGuard.getWalked();
        // The kernel picks its threads from the time of the whole step.
        getKernel()->stepTaken(std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count(),
                               throttling || funnyPhysics);
        if (!throttling)
            ++unthrottled;
        switch (mode) {
        case DefaultAuto: throttling = static_cast<double>(i + 1) * (1.0 / 240.0) < wallClock() - start; break;
        case Disabled: throttling = false; break;
        case Random: throttling = i % 2 == 0; break;
        case Always: throttling = true; break;
        }
        // Wraps instead of overflowing after 2^31 kernel steps.
        stepCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(stepCounter) + 1u);
    }
    unthrottledRatio = static_cast<float>(unthrottled) / static_cast<float>(numSteps);
    return static_cast<float>(numSteps) * kWorldStepDt;
}

void World::assemble() {
    getTreeStage()->update();
    countAwake();
}

void World::countAwake() {
    awakeBase = sleepStage->getNumAwake();
    unassembled = 0;
}

// Below the floor of the world, or with a position or velocity that is no
// longer a number (a huge velocity runs the position off to infinity; a
// part there only spreads infinities into whatever it touches).
static bool hasLeftTheWorld(Primitive* p) {
    const PV& pv = p->getBody()->getPV();
    return pv.coordinateFrame.translation.y < -500.0f || !p->hasFiniteMotion();
}

void World::collectFallenPrimitives(V3D::Array<Primitive*>& out) {
    for (Clump* c : sleepStage->getAssemblies(SleepStage::AWAKE)) {
        if (!hasLeftTheWorld(c->getRootPrimitive()))
            continue;
        for (Primitive* p = c->beginPrimitives(); p; p = c->next(p))
            if (hasLeftTheWorld(p))
                out.append(p);
    }
}

void World::insertPrimitive(Primitive* p) {
    // An anchored part adds no awake assembly: it never waits.
    if (p->isAnchored() || (waitingAt.empty() && mayEnter())) {
        enter(p);
        return;
    }
    wait(p);
}

void World::wait(Primitive* p) {
    waitingAt.emplace(p, waiting.size());
    waiting.push_back(p);
}

// Joined to another primitive (its ground joint does not count).
static bool joined(const Primitive* p) {
    for (Edge* e = p->firstJoint(); e; e = p->nextJoint(e))
        if (e != p->groundJoint.get())
            return true;
    return false;
}

bool World::keepLoosened(Primitive* p) {
    // One on its way out (its joints leave first) stays until it is out.
    if (p == leaving)
        return true;
    const bool reached = !waitingAt.empty() || awakeBase + unassembled >= awakeForEntry;
    if (!awakeBound || !reached || joined(p)) {
        ++unassembled;
        return true;
    }
    removePrimitive(p);
    wait(p);
    return false;
}

void World::enter(Primitive* p) {
    const std::int32_t contactsBefore = numContacts;
    p->worldIndex = primitives.size();
    primitives.append(p);
    p->world = this;
    head->onPrimitiveAdded(p);
    contactManager->insertPrimitive(p);
    crowding += std::max(0, numContacts - contactsBefore - kContactAllowance);
    ++entered;
    if (!p->isAnchored())
        ++unassembled;
}

void World::admit(Primitive* p) {
    const auto found = waitingAt.find(p);
    if (found == waitingAt.end())
        return;
    waiting[found->second] = nullptr;
    waitingAt.erase(found);
    enter(p);
}

void World::chargeMoves(std::int64_t charge) {
    const std::int64_t most = kCrowdingPerStep;
    movesCharge = static_cast<std::int32_t>(std::min(most, movesCharge + charge));
    crowding = static_cast<std::int32_t>(std::min(most, crowding + charge));
}

void World::admitForStep() {
    awakeBase = sleepStage->getNumAwake();
    crowding = movesCharge;
    movesCharge = 0;
    entered = 0;
    admitWaiting(true);
}

void World::admitWaiting(bool budgeted) {
    while (waitingHead < waiting.size() && (!budgeted || mayEnter())) {
        if (Primitive* p = waiting[waitingHead++]) {
            waitingAt.erase(p);
            enter(p);
        }
    }
    if (waitingAt.empty()) {
        waiting.clear();
        waitingHead = 0;
    }
}

void World::removePrimitive(Primitive* p) {
    const auto found = waitingAt.find(p);
    if (found != waitingAt.end()) {
        waiting[found->second] = nullptr;
        waitingAt.erase(found);
        return;
    }
    Primitive* const outer = leaving;
    leaving = p;
    // The primitives joined to p, which its leaving may leave loose.
    std::vector<Primitive*> partners;
    for (Edge* e = p->firstJoint(); e; e = p->nextJoint(e))
        if (e != p->groundJoint.get())
            if (Primitive* other = static_cast<Joint*>(e)->otherPrimitive(p))
                partners.push_back(other);
    destroyJointsOf(p, nullptr);
    contactManager->removePrimitive(p);
    head->onPrimitiveRemoving(p);
    Primitive* last = primitives[primitives.size() - 1];
    primitives[p->worldIndex] = last;
    last->worldIndex = p->worldIndex;
    primitives.resize(primitives.size() - 1, false);
    p->worldIndex = -1;
    if (last != p)
        sleepStage->onPrimitiveIndexChanged(last);
    p->world = nullptr;
    leaving = outer;
    // Those it held that come loose wait for the awake bound as new loose
    // parts do.
    for (Primitive* q : partners)
        if (q->getWorld() == this && !q->isAnchored() && !joined(q))
            keepLoosened(q);
}

void World::notifyPrimitiveMoved(Primitive* p) { contactManager->onPrimitiveMoved(p); }

void World::notifyClumpMoved(Clump* c) {
    for (Primitive* p = c->beginPrimitives(); p; p = c->next(p))
        contactManager->onPrimitiveMoved(p);
}

void World::notifyGeometryChanged(Primitive* p) { contactManager->onGeometryChanged(p); }

void World::wakeAssembly(Primitive* p, bool propagate) {
    if (Clump* c = p->getClump())
        sleepStage->wakeAssembly(c, propagate);
}

void World::notifyTouch(Primitive* a, Primitive* b) {
    touchedFirst.append(a);
    touchedSecond.append(b);
}

void World::insertJoint(Joint* j) {
    if (j->linksTwoPrimitives()) {
        if (Edge* existing = Primitive::getJoint(j->primitive0, j->primitive1))
            raise(AutoDestroy{existing});
        // A part joined to one in the world (a hat on a head, a tool in a
        // hand) enters with it rather than hang apart until its turn.
        if (j->primitive1->world == this)
            admit(j->primitive0);
        else if (j->primitive0->world == this)
            admit(j->primitive1);
    }
    head->onEdgeAdded(j);
    ++numJoints;
    if (j->isBreakable())
        breakableJoints.insert(j);
}

void World::removeJoint(Joint* j) {
    if (j->isBreakable())
        breakableJoints.erase(j);
    head->onEdgeRemoving(j);
    --numJoints;
}

void World::releaseJoint(Joint* j) {
    Primitive* const ends[2] = {j->getPrimitive(0), j->getPrimitive(1)};
    removeJoint(j);
    // The removal of one of its primitives sees to the other once it is out.
    if (leaving && (ends[0] == leaving || ends[1] == leaving))
        return;
    for (Primitive* q : ends)
        if (q && q->getWorld() == this && !q->isAnchored() && !joined(q))
            keepLoosened(q);
}

void World::onJointPrimitiveRemoving(Joint* j) { head->onJointPrimitiveRemoving(j); }

void World::onJointPrimitiveChanged(Joint* j) { head->onJointPrimitiveChanged(j); }

void World::insertContact(Edge* c) {
    head->onEdgeAdded(c);
    ++numContacts;
}

void World::removeContact(Edge* c) {
    head->onEdgeRemoving(c);
    --numContacts;
}

void World::joinToTouching(Primitive* p, const std::set<Primitive*>* group) {
    admit(p);
    ++numLinkCalls;
    overlapScratch.resize(0, false);
    contactManager->getPrimitivesTouchingExtents(p->getFastFuzzyExtents(), p, overlapScratch);
    for (int i = 0; i < overlapScratch.size(); ++i) {
        Primitive* o = overlapScratch[i];
        if (group && group->count(o))
            continue;
        if (Primitive::getJoint(p, o))
            continue;
        Joint* j = jointMaker ? jointMaker(p, o) : nullptr;
        if (j) {
            insertJoint(j);
            raise(AutoJoin{j});
        }
    }
}

void World::joinAll() {
    admitWaiting(false);
    if (!makerNeedsFaces) {
        for (int i = 0; i < primitives.size(); ++i)
            joinToTouching(primitives[i], nullptr);
    } else {
        // Joining moves nothing, so the planes stay as they are for the walk.
        FacePlanes planes(primitives);
        for (int i = 0; i < primitives.size(); ++i) {
            if (planes.mayJoin(primitives[i])) {
                joinToTouching(primitives[i], nullptr);
            } else {
                ++numLinkCalls;
                overlapScratch.resize(0, false);
            }
        }
    }
    if (awakeBound)
        holdLoosePastBound();
}

void World::holdLoosePastBound() {
    assemble();
    // The awake loose primitives in the order they entered: those not
    // anchored and without joints, each an assembly of its own.
    std::vector<Primitive*> loose;
    for (int i = 0; i < primitives.size(); ++i) {
        Primitive* p = primitives[i];
        if (!p->isAnchored() && !joined(p) && isAwake(p))
            loose.push_back(p);
    }
    const std::int64_t others = awakeBase - static_cast<std::int64_t>(loose.size());
    const std::int64_t room = std::max<std::int64_t>(0, awakeForEntry - others);
    if (room >= static_cast<std::int64_t>(loose.size()))
        return;
    for (std::size_t i = static_cast<std::size_t>(room); i < loose.size(); ++i) {
        removePrimitive(loose[i]);
        wait(loose[i]);
    }
    assemble();
}

void World::joinGroup(const V3D::Array<Primitive*>& list) {
    std::set<Primitive*> group;
    for (int i = 0; i < list.size(); ++i) {
        admit(list[i]);
        group.insert(list[i]);
    }
    for (int i = 0; i < list.size(); ++i)
        joinToTouching(list[i], &group);
}

void World::destroyJointsOf(Primitive* p, const std::set<Primitive*>* group) {
    for (int i = p->getNumJoints() - 1; i >= 0; --i) {
        if (i >= p->getNumJoints())
            continue;
        Joint* j = static_cast<Joint*>(p->getJointAt(i));
        const Joint::JointType t = j->getJointType();
        if (t == Joint::ANCHOR_JOINT || t == Joint::FREE_JOINT)
            continue;
        Primitive* other = j->otherPrimitive(p);
        if (!group || !group->count(other))
            raise(AutoDestroy{j});
    }
}

void World::destroyAllJointsOf(Primitive* p) {
    // The primitive and those joined to it, which may come loose.
    std::vector<Primitive*> freed{p};
    for (Edge* e = p->firstJoint(); e; e = p->nextJoint(e))
        if (e != p->groundJoint.get())
            if (Primitive* other = static_cast<Joint*>(e)->otherPrimitive(p))
                freed.push_back(other);
    destroyJointsOf(p, nullptr);
    std::vector<Edge*> held;
    if (auto* stage = static_cast<JointStage*>(findStage(IStage::JOINT_STAGE)))
        stage->waitingJointsOf(p, held);
    for (Edge* e : held)
        raise(AutoDestroy{static_cast<Joint*>(e)});
    // Those the breaking made loose wait for the awake bound as new loose
    // parts do.
    for (Primitive* q : freed)
        if (q->getWorld() == this && !q->isAnchored() && !joined(q))
            keepLoosened(q);
}

void World::destroyJointsOfGroup(const V3D::Array<Primitive*>& list) {
    std::set<Primitive*> group;
    for (int i = 0; i < list.size(); ++i)
        group.insert(list[i]);
    for (int i = 0; i < list.size(); ++i)
        destroyJointsOf(list[i], &group);
}

void World::notifyAssemblyPhysics(Clump* c, bool on) {
    Primitive* root = c->getTop()->getRootPrimitive();
    if (on)
        raise(AssemblyPhysicsOn{root});
    else
        raise(AssemblyPhysicsOff{root});
}

}  // namespace VNT
