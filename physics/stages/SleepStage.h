// Decides which assemblies are simulated. Assemblies that have stopped
// moving fall asleep (zero velocity, out of the kernel), unless a contact
// of theirs is still pushing them out of an overlap deeper than a resting
// one (asleep, they would stay inside the other part); they wake when moved
// or changed, when something touches them, or when an awake neighbour moves.
// It is also the collision stage: every kernel step it asks the contacts of
// awake assemblies whether their shapes touch, and passes only touching ones
// down to the kernel.
#pragma once

#include "core/profiling/Profiler.h"
#include "physics/CreationSerial.h"
#include "physics/geometry/Extents.h"
#include "physics/stages/IStage.h"
#include "V3D/Array.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace VNT {

class Clump;
class ConnectorPlans;
class Contact;
class Primitive;
class SimJobStage;

class SleepStage : public IWorldStage {
public:
    // Assembly states.
    enum { NOT_HERE = 0, WOKEN_SPREADING = 1, WOKEN = 2, AWAKE = 3, LIGHT_SLEEP = 4, DEEP_SLEEP = 5, LEAVING = 6 };
    // Contact states.
    enum { CONTACT_STEPPING = 1, CONTACT_IDLE = 2, CONTACT_TOUCHING = 3, CONTACT_TOUCHING_ASLEEP = 4 };
    // Joint states.
    enum { JOINT_ACTIVE = 1, JOINT_DORMANT = 2 };

    // Consecutive still kernel steps after which an awake assembly sleeps.
    static const int kStillSteps = 20;

    // Bounds on a kernel step's collision work, far above what ordinary
    // scenes reach (an awake pile of 5,000 bricks tests some 83,000 contacts
    // a pass, a settled one of 10,000 some 221,000, and makes at most
    // 20,000 connectors a step), so that no scene stalls a step. A collision pass over a
    // list longer than contactsTestedPerPass tests that many of its contacts,
    // in list order from where the list's last pass stopped, on this thread
    // alone (which contacts it tests never depends on the thread count); the
    // others keep their state and connectors until a later pass reaches
    // them. Once a step has made connectorsPerStep connectors, the contacts
    // it tests after make no new ones; later steps make them (see
    // Kernel::openConnectorBudget).
    static constexpr std::int32_t kContactsTestedPerPass = 1 << 19;
    static constexpr std::int64_t kConnectorsPerStep = 1 << 16;
    struct Bounds {
        std::int32_t contactsTestedPerPass = kContactsTestedPerPass;
        std::int64_t connectorsPerStep = kConnectorsPerStep;
    };
    // Smaller bounds let a test reach them with a small scene.
    void setBounds(const Bounds& b) { bounds = b; }
    // The contacts the last step's collision passes tested.
    std::int32_t getContactsTested() const { return contactsTested; }

    SleepStage(IStage* upstream, World* world);
    ~SleepStage() override;

    std::int32_t getStageType() const override { return SLEEP_STAGE; }
    void step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) override;
    void onEdgeAdded(Edge* edge) override;
    void onEdgeRemoving(Edge* edge) override;
    // Kinds 0, 1 and 2: contacts here, stepping contacts, touching contacts.
    std::int32_t getMetric(std::int32_t kind) override;

    void onClumpAdded(Clump* c);
    void onClumpRemoving(Clump* c);
    // Ignored unless the clump is in or below this stage; with propagation
    // the wake spreads to neighbours.
    void wakeAssembly(Clump* c, bool propagate);

    // The assembly's state; 0 when it is not in or below this stage.
    std::int32_t getState(const Clump* c) const;
    bool isAwake(const Clump* c) const;
    // The assemblies awake or being woken.
    std::int64_t getNumAwake() const;
    // The assemblies in a state (1 to 6).
    const std::set<Clump*, SerialOrder>& getAssemblies(std::int32_t state) const { return sets[state]; }
    std::int32_t getNumContacts() const { return numContacts; }
    std::int32_t getNumTouchingContacts() const { return numTouchingContacts; }
    const V3D::Array<Contact*>& getSteppingContacts() const { return steppingContacts; }
    const V3D::Array<Contact*>& getTouchingContacts() const { return touchingContacts; }
    const std::set<Edge*, SerialOrder>& getActiveJoints() const { return activeJoints; }

    // The primitive's place in the world's list has changed.
    void onPrimitiveIndexChanged(Primitive* p);
    // Something other than a step has tested the contact's shapes (which may
    // move its features on).
    void onContactTested(Contact* c);

    Profiling::CodeProfiler& getProfilerCollision() const { return *profilerCollision; }
    Profiling::CodeProfiler& getProfilerWake() const { return *profilerWake; }
    Profiling::CodeProfiler& getProfilerSleep() const { return *profilerSleep; }

private:
    // The contact's position in the stepping list, or -1 when it is not there.
    int steppingIndexOf(const Contact* c) const;
    SimJobStage* simJobStage() const;
    bool inOrBelow(const Clump* c) const;
    std::set<Clump*, SerialOrder>& setFor(std::int32_t state);
    void setState(Clump* c, std::int32_t state);
    void wakeClump(Clump* c);
    void wakeClumpSpreading(Clump* c);
    void setJointState(Edge* e, std::int32_t state);
    void setContactState(Contact* c, std::int32_t state);
    void resetForces(Clump* c);

    void sleepStep(std::int32_t stepId);
    void wakePass(std::int32_t state, std::int32_t limit);
    void visit(Clump* c, std::int32_t limit);
    // The touch test of every contact of the list. For the stepping list,
    // a contact that rests apart and whose primitives' boxes are still apart
    // is not visited: its step would change nothing.
    void collisionPass(const V3D::Array<Contact*>& contacts, bool stepping);
    // Once a step, after its passes: gives back the room of the lists and
    // the passes' scratch that a pile going to sleep has left mostly unused.
    void trimLists();
    void appendContact(V3D::Array<Contact*>& list, Contact* c);
    void removeContact(V3D::Array<Contact*>& list, Contact* c);
    // Once per collision pass for each primitive, by its place in the world's list.
    bool awakeInPass(std::int32_t primitive);
    const Extents& extentsInPass(std::int32_t primitive);
    void stillPass();
    void lightSleepPass();
    void jointPass();
    bool isStill(Clump* c);
    bool atRest(Clump* c, float tolerance, bool updateAverages);
    bool leadsToOther(const Edge* e) const;

    // The pending changes of one pass, per target state.
    std::vector<Contact*> contactChanges[5];
    std::vector<Clump*> toSleep;
    std::vector<Clump*> toWake;
    std::vector<Edge*> toDormant;
    std::vector<Clump*> queue;

    std::int32_t numContacts = 0;
    std::int32_t numTouchingContacts = 0;
    Bounds bounds;
    // Where the next windowed pass of each list starts.
    std::int32_t steppingCursor = 0;
    std::int32_t touchingCursor = 0;
    std::int32_t contactsTested = 0;
    bool throttling = false;
    std::int32_t envStepId = -1;
    std::set<Clump*, SerialOrder> sets[7];  // index 1 to 6; state 0 is never stored
    V3D::Array<Contact*> steppingContacts;
    // Beside each stepping contact: its primitives' places in the world's
    // list, and whether it rests apart (see Contact::restsApart).
    struct SteppingPair {
        std::int32_t first, second;
    };
    std::vector<SteppingPair> steppingPairs;
    std::vector<std::uint8_t> restingApart;
    // Per primitive, what the current collision pass has read.
    struct PassRead {
        std::uint64_t awakePass = 0;
        std::uint64_t extentsPass = 0;
        bool awake = false;
    };
    std::vector<PassRead> passReads;
    // Per contact of a collision pass: Contact::testAhead's answer.
    std::vector<std::uint8_t> testedAhead;
    // The connector matching the helpers worked out ahead, taken in list order.
    std::unique_ptr<ConnectorPlans> connectorPlans;
    // Per stepping contact of a pass on helper threads: whether the pass
    // goes on with it (kGoOn) or skips it (see collisionPass), with whether
    // either primitive is awake.
    enum : std::uint8_t { kGoOn = 0, kSkipAwake = 1, kSkipAsleep = 2 };
    std::vector<std::uint8_t> skipAhead;
    // Fills the pass's reads of the primitives at places [begin, end) of
    // the world's list: whether each is awake and, where they are current,
    // its extents. Only reads the primitives, so helpers may run it.
    void readAhead(std::int32_t begin, std::int32_t end);
    // The skip of a stepping contact resting apart between the primitives at
    // these places, from the pass's reads (kGoOn where either's extents were
    // not read); only reads, so helpers may ask.
    std::uint8_t skipOf(std::int32_t first, std::int32_t second) const;
    // Whether the primitive at this place is awake, as readAhead read it.
    bool awakeRead(std::int32_t primitive) const;
    std::vector<Extents> passExtents;
    std::uint64_t collisionStamp = 0;
    V3D::Array<Contact*> touchingContacts;
    std::set<Edge*, SerialOrder> activeJoints;
    std::int32_t passStamp = 0;
    bool forceSpread = false;
    std::unique_ptr<Profiling::CodeProfiler> profilerCollision;
    std::unique_ptr<Profiling::CodeProfiler> profilerWake;
    std::unique_ptr<Profiling::CodeProfiler> profilerSleep;
};

}  // namespace VNT
