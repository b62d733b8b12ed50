// The physics world of one workspace: its primitives, the chain of stages
// down to the kernel, and the world step of whole kernel steps of 1/240 s.
#pragma once

#include "core/Notifier.h"
#include "core/profiling/Profiler.h"
#include "physics/collision/TunnelGuard.h"
#include "physics/CreationSerial.h"
#include "physics/kernel/FlushDenormals.h"
#include "physics/StepRegions.h"
#include "V3D/Array.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace VNT {

class CleanStage;
class Clump;
class ClumpStage;
class ContactManager;
class Edge;
class Joint;
class IStage;
class Kernel;
class Primitive;
class SimJobStage;
class SleepStage;
class TreeStage;

struct AutoJoin {
    Edge* joint;
};
struct AutoDestroy {
    Edge* joint;
};
struct AssemblyPhysicsOn {
    Primitive* root;
};
struct AssemblyPhysicsOff {
    Primitive* root;
};

class World : public Notifier<World, AutoJoin>,
              public Notifier<World, AutoDestroy>,
              public Notifier<World, AssemblyPhysicsOn>,
              public Notifier<World, AssemblyPhysicsOff> {
public:
    // Process-wide throttle mode.
    enum EThrottle { DefaultAuto = 0, Disabled = 1, Random = 2, Always = 3 };
    static EThrottle getThrottle();
    static void setThrottle(EThrottle mode);

    // Makes a joint between two touching primitives, or null.
    typedef std::function<Joint*(Primitive*, Primitive*)> JointMaker;

    World();
    ~World() override;

    // The regions record is kept as the step's own (see getStepRegions);
    // every awake assembly is simulated whatever it holds.
    float step(float dt, bool funnyPhysics, const StepRegions& regions = StepRegions());
    void assemble();
    // Appends the primitives of awake assemblies that fell below y = -500 or
    // whose position or velocity is no longer finite (see
    // Primitive::hasFiniteMotion); the workspace removes their parts.
    void collectFallenPrimitives(V3D::Array<Primitive*>& out);

    // Parts that come in one step all at one spot would make a contact per
    // pair. Each primitive's insertion is charged the contacts it makes
    // beyond kContactAllowance; once the charges since the last step reach
    // kCrowdingPerStep, further primitives wait and enter at the start of
    // the coming steps, in the order they were inserted, the same budget a
    // step. The contacts a primitive's move in a kernel step makes beyond
    // kContactAllowance are charged too, to the step's budget and to the
    // next one's, so moves that make a crowd of contacts hold the entries
    // back. Ordinary scenes never reach it. A waiting primitive is not in
    // the world yet (getWorld() is null); joining it enters it at once.
    static constexpr std::int32_t kContactAllowance = 64;
    static constexpr std::int32_t kCrowdingPerStep = 1 << 16;
    // However few contacts they make, at most kEntriesPerStep primitives
    // enter a step (parts made at one spot pair only within a crowded
    // cell's bound, so their charges alone let any number in); the rest wait
    // as above. A place of that many parts still enters in one step.
    static constexpr std::int32_t kEntriesPerStep = 1 << 15;
    // Once the world steps, parts also wait while its awake assemblies and
    // the parts entered but not yet assembled number kAwakeForEntry: each
    // awake assembly costs its share of every step, so a script that makes
    // loose parts without end would otherwise slow every later step without
    // bound. They enter, in the order they came, as awake assemblies fall
    // asleep, are anchored or leave. Before the first step and after the
    // game stops (the studio's edit mode) only the bounds above hold (see
    // setAwakeBound).
    static constexpr std::int32_t kAwakeForEntry = 1 << 15;
    // Anchored primitives enter at once, whatever the bounds.
    void insertPrimitive(Primitive* p);
    // A primitive of the world that its anchor no longer holds: while the
    // awake bound is reached (or primitives wait), one without joints leaves
    // the world and waits behind the others, as a new loose one would
    // (false); otherwise it stays and counts as awake (true).
    bool keepLoosened(Primitive* p);
    // Takes a primitive out of the world, or out of the waiting ones; those
    // joined to it that this leaves loose go through keepLoosened.
    void removePrimitive(Primitive* p);
    bool isWaiting(const Primitive* p) const { return waitingAt.count(p) != 0; }
    // Enters a waiting primitive now (nothing for any other).
    void admit(Primitive* p);
    // Starts a step's budget and enters waiting primitives within it: step()
    // does so first; a frame that does not step the physics calls it.
    void admitForStep();
    // Whether parts wait for the awake bound (kAwakeForEntry): step() turns
    // it on, and so does the host before loading a place it runs (see
    // joinAll); the game's stop turns it off, so a paused game still holds
    // them and the studio's edit mode does not.
    void setAwakeBound(bool on) { awakeBound = on; }
    std::int32_t getNumWaiting() const { return static_cast<std::int32_t>(waitingAt.size()); }
    // The contacts charged to the budget of the last step: its entries'
    // and its moves', and those of the moves of the step before.
    std::int32_t getCrowding() const { return crowding; }
    // The primitives entered since the start of the last step.
    std::int32_t getEntered() const { return entered; }
    // A smaller bound lets a test reach it with a small scene.
    void setEntriesPerStep(std::int32_t bound) { entriesPerStep = bound; }
    void setAwakeForEntry(std::int32_t bound) { awakeForEntry = bound; }
    // The work of the last kernel step: the contacts its collision passes
    // tested, the connectors made in it and the broadphase cells and
    // entries the tunnel guard's sweeps walked.
    struct StepWork {
        std::int32_t contactsTested = 0;
        std::int64_t connectorsMade = 0;
        std::int64_t sweptWalk = 0;
    };
    const StepWork& getLastStepWork() const { return lastStepWork; }
    // A smaller bound on the sweeps' walk (see TunnelGuard::kWalkPerStep)
    // lets a test reach it with a small scene.
    void setSweepWalkPerStep(std::int64_t bound) { tunnelGuard.setWalkPerStep(bound); }
    void notifyPrimitiveMoved(Primitive* p);
    void notifyClumpMoved(Clump* c);
    void notifyGeometryChanged(Primitive* p);
    void wakeAssembly(Primitive* p, bool propagate);
    void notifyTouch(Primitive* a, Primitive* b);

    // A joint between a waiting part and one in this world enters the
    // waiting one at once.
    void insertJoint(Joint* j);
    void removeJoint(Joint* j);
    // Takes out a joint that leaves the world for good (its holder removed
    // or moved out of the workspace, or a part it held removed): each of
    // its primitives that this leaves loose (neither anchored nor joined)
    // goes through keepLoosened, as after breaking joints. A joint taken
    // out to be put back at once (a changed frame) uses removeJoint.
    void releaseJoint(Joint* j);
    void onJointPrimitiveRemoving(Joint* j);
    void onJointPrimitiveChanged(Joint* j);
    // The contact manager owns the contacts; these move them into and out
    // of the stage chain and count them.
    void insertContact(Edge* c);
    void removeContact(Edge* c);
    void joinToTouching(Primitive* p, const std::set<Primitive*>* group = nullptr);
    // Enters every waiting primitive and joins every one to those it
    // touches. While the awake bound holds (the load of a game that runs,
    // see setAwakeBound), the loose primitives past it then wait again, in
    // the order they entered, as those a running game makes do.
    void joinAll();
    void joinGroup(const V3D::Array<Primitive*>& primitives);
    void destroyJointsOf(Primitive* p, const std::set<Primitive*>* group = nullptr);
    void destroyJointsOfGroup(const V3D::Array<Primitive*>& primitives);
    // Every joint p is in, those whose other primitive is out of the world
    // (held until it comes back) too: what breaking a part's joints asks.
    // p and the primitives it was joined to that this leaves loose (neither
    // anchored nor joined) go through keepLoosened.
    void destroyAllJointsOf(Primitive* p);
    // AssemblyPhysicsOn or Off with the root primitive of the clump's assembly.
    void notifyAssemblyPhysics(Clump* c, bool on);
    // facesMustMeet: the maker joins only primitives with a face of one in a
    // plane (within 0.05) with a face of the other turned against it; joinAll
    // then passes over primitives that have no such partner.
    void setJointMaker(JointMaker maker, bool facesMustMeet = false) {
        jointMaker = std::move(maker);
        makerNeedsFaces = facesMustMeet;
    }

    Kernel* getKernel() const;
    CleanStage* getHead() const { return head.get(); }
    ClumpStage* getClumpStage() const;
    TreeStage* getTreeStage() const;
    SleepStage* getSleepStage() const;
    SimJobStage* getSimJobStage() const;
    std::int32_t getMetric(std::int32_t kind) const;
    std::int32_t getNumHashNodes() const;
    std::int32_t getMaxBucketSize() const;
    ContactManager* getContactManager() const { return contactManager.get(); }

    // Whether p's assembly is awake (sleep states 1 to 3).
    bool isAwake(const Primitive* p) const;

    std::int32_t getNumPrimitives() const { return primitives.size(); }
    Primitive* getPrimitive(int i) const { return primitives[i]; }
    std::int32_t getNumJoints() const { return numJoints; }
    std::int32_t getNumContacts() const { return numContacts; }
    std::int32_t getNumLinkCalls() const { return numLinkCalls; }
    float getUnthrottledRatio() const { return unthrottledRatio; }
    // The regions record handed to the last step (the default before any).
    const StepRegions& getStepRegions() const { return stepRegions; }
    std::int32_t getStepCounter() const { return stepCounter; }
    void setStepCounter(std::int32_t value) { stepCounter = value; }
    int getNumTouches() const { return touchedFirst.size(); }
    Primitive* getTouchedFirst(int i) const { return touchedFirst[i]; }
    Primitive* getTouchedSecond(int i) const { return touchedSecond[i]; }
    const std::set<Edge*, SerialOrder>& getBreakableJoints() const { return breakableJoints; }

    Profiling::CodeProfiler& getProfilerWorldStep() const { return *profilingWorldStep; }
    Profiling::CodeProfiler& getProfilerPreStep() const { return *profilingPreStep; }
    Profiling::CodeProfiler& getProfilerAssemblyStep() const { return *profilingAssemblyStep; }
    Profiling::CodeProfiler& getProfilerUiStep() const { return *profilingUiStep; }
    Profiling::CodeProfiler& getProfilerPreStep8Inner() const { return *profilingPreStep8Inner; }
    Profiling::CodeProfiler& getProfilerBroadphase() const { return *profilingBroadphase; }

    // Wall clock read by the DefaultAuto mode; tests may replace it.
    void setClock(std::function<double()> clock) { wallClock = std::move(clock); }

private:
    // Listeners are the caller's code: they run in the caller's
    // floating-point mode, also during a step.
    template <class E>
    void raise(const E& e) {
        const FlushDenormals::Paused callerMode;
        Notifier<World, E>::notify(e);
    }
    IStage* findStage(int type) const;
    bool isAssemblyRoot(const Primitive* p) const;
    // The primitives of the awake assemblies in the order of the world's
    // list, which is the order every per-step pass uses. A world that is
    // mostly asleep is not scanned: the sleep stage's awake assemblies give
    // their primitives, sorted by their place in the list.
    void collectAwakePrimitives(V3D::Array<Primitive*>& out);
    // Charges the contacts the moves of a kernel step made (see
    // kCrowdingPerStep).
    void chargeMoves(std::int64_t charge);
    // Whether the step's budgets let one more primitive enter.
    bool mayEnter() const {
        return crowding < kCrowdingPerStep && entered < entriesPerStep &&
               (!awakeBound || awakeBase + unassembled < awakeForEntry);
    }
    // Puts the primitive into the list, the chain and the broadphase, and
    // charges its contacts.
    void enter(Primitive* p);
    // Puts the primitive at the end of the waiting ones.
    void wait(Primitive* p);
    // Counts the awake assemblies once the waiting ones are assembled.
    void countAwake();
    // The waiting primitives in order, while the step's budget lasts (all
    // of them when not budgeted).
    void admitWaiting(bool budgeted);
    // The primitives without joints that are awake past the awake bound
    // leave the world and wait, in the order of the list.
    void holdLoosePastBound();

    float unthrottledRatio = 100.0f;
    StepRegions stepRegions;
    std::unique_ptr<ContactManager> contactManager;
    // The stage chain; it goes before the contact manager (see ~World).
    std::unique_ptr<CleanStage> head;
    V3D::Array<Primitive*> touchedFirst;
    V3D::Array<Primitive*> touchedSecond;
    std::int32_t stepCounter = 0;
    V3D::Array<Primitive*> primitives;
    // The waiting primitives in the order they came (null where one was
    // admitted or removed out of turn) from waitingHead on, and the place
    // of each.
    std::vector<Primitive*> waiting;
    std::size_t waitingHead = 0;
    std::unordered_map<const Primitive*, std::size_t> waitingAt;
    std::int32_t crowding = 0;
    // The moves' charges since the start of the last step, which the next
    // step starts its budget with.
    std::int32_t movesCharge = 0;
    std::int32_t entered = 0;
    std::int32_t entriesPerStep = kEntriesPerStep;
    // The awake bound: whether it holds (see setAwakeBound), the awake
    // assemblies when last counted and the primitives entered since the
    // last assembly.
    bool awakeBound = false;
    // The primitive removePrimitive is taking out (keepLoosened leaves it).
    Primitive* leaving = nullptr;
    std::int64_t awakeBase = 0;
    std::int64_t unassembled = 0;
    std::int32_t awakeForEntry = kAwakeForEntry;
    StepWork lastStepWork;
    V3D::Array<Primitive*> movingPrimitives;
    // Per moving primitive: whether the helper threads brought its extents
    // up to date (the rest are done on the step's thread, in list order).
    std::vector<std::uint8_t> extentsDone;
    V3D::Array<Primitive*> awakePrimitives;
    std::set<Edge*, SerialOrder> breakableJoints;
    std::int32_t numJoints = 0;
    std::int32_t numContacts = 0;
    std::int32_t numLinkCalls = 0;
    V3D::Array<Primitive*> overlapScratch;
    TunnelGuard tunnelGuard;
    SleepStage* sleepStage;
    JointMaker jointMaker;
    bool makerNeedsFaces = false;
    std::function<double()> wallClock;
    // "World Step" is the parent of the other five and of the kernel's
    // "Kernel" profiler.
    std::unique_ptr<Profiling::CodeProfiler> profilingWorldStep;
    std::unique_ptr<Profiling::CodeProfiler> profilingPreStep;
    std::unique_ptr<Profiling::CodeProfiler> profilingAssemblyStep;
    std::unique_ptr<Profiling::CodeProfiler> profilingUiStep;
    std::unique_ptr<Profiling::CodeProfiler> profilingPreStep8Inner;
    std::unique_ptr<Profiling::CodeProfiler> profilingBroadphase;
};

}  // namespace VNT
