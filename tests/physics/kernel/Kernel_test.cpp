#include "physics/FloatMode.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Connector.h"
#include "physics/kernel/FlushDenormals.h"
#include "physics/kernel/Kernel.h"
#include "physics/kernel/Point.h"
#include "physics/kernel/SimBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VNT;

namespace {
struct CountingConnector : Connector {
    bool throttle = true;
    int calls = 0;
    bool lastThrottling = false;
    void computeForce(float, bool throttling) override {
        ++calls;
        lastThrottling = throttling;
    }
    bool canThrottle() const override { return throttle; }
};
}  // namespace

TEST(Kernel, ThrottledStepComputesOnlyWhatMayNotBeSkipped) {
    Kernel k(nullptr);
    CountingConnector skippable, required, realTime;
    required.throttle = false;
    k.insertConnector(&skippable);
    k.insertConnector(&required);
    k.insertRealTimeConnector(&realTime);
    k.step(0, 0, true, false);
    EXPECT_EQ(skippable.calls, 0);
    EXPECT_EQ(required.calls, 19);
    EXPECT_TRUE(required.lastThrottling);
    EXPECT_EQ(realTime.calls, 19);
    EXPECT_TRUE(realTime.lastThrottling);
    EXPECT_EQ(k.getNumThrottledConnectors(), 1);
    k.removeConnector(&skippable);
    EXPECT_EQ(k.getNumThrottledConnectors(), 0);
    EXPECT_EQ(required.kernelIndex, 0);
    k.removeConnector(&required);
    k.removeRealTimeConnector(&realTime);
}

// Past the bound, a step serves the next `bound` real-time connectors of the
// list, each at every substep, going round: the work a step does on them is
// bounded, every one is served within ceil(count / bound) steps, and over
// `count` steps each is served exactly `bound` whole steps, also after
// removals shorten the list behind the place the next step starts at.
TEST(Kernel, RealTimeConnectorsPastTheBoundAreServedInTurn) {
    struct Row {
        int count, bound, removed;
    } rows[] = {{3, 4, 0}, {4, 4, 0}, {10, 4, 0}, {9, 3, 0}, {10, 4, 3}, {7, 6, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " connectors, bound " << row.bound << ", " << row.removed
                                        << " removed");
        Kernel k(nullptr);
        k.setRealTimePerStep(row.bound);
        std::vector<CountingConnector> list(static_cast<std::size_t>(row.count));
        for (CountingConnector& c : list)
            k.insertRealTimeConnector(&c);
        const int served = std::min(row.count, row.bound);
        const int within = (row.count + row.bound - 1) / row.bound;
        int total = 0;
        for (int step = 0; step < within; ++step) {
            k.step(step, 0, false, false);
            int sum = 0;
            for (const CountingConnector& c : list) {
                EXPECT_EQ(0, c.calls % 19);  // whole steps only
                sum += c.calls;
            }
            EXPECT_EQ(19 * served, sum - total) << "step " << step;
            total = sum;
        }
        for (const CountingConnector& c : list)
            EXPECT_GE(c.calls, 19);
        // The last ones leave; the rest are served evenly from where the
        // turn stands.
        const int left = row.count - row.removed;
        for (int i = left; i < row.count; ++i)
            k.removeRealTimeConnector(&list[static_cast<std::size_t>(i)]);
        for (int i = 0; i < left; ++i)
            list[static_cast<std::size_t>(i)].calls = 0;
        for (int step = 0; step < left; ++step)
            k.step(within + step, 0, false, false);
        for (int i = 0; i < left; ++i)
            EXPECT_EQ(19 * std::min(left, row.bound), list[static_cast<std::size_t>(i)].calls) << "connector " << i;
        for (int i = 0; i < left; ++i)
            k.removeRealTimeConnector(&list[static_cast<std::size_t>(i)]);
    }
}

// A kernel step, also one of funny physics, computes its connectors in the
// kernel's floating-point mode and gives the caller its own mode back.
TEST(Kernel, AStepComputesInTheKernelsModeAndGivesTheCallersBack) {
    struct ModeConnector : Connector {
        int calls = 0;
        int callsInMode = 0;
        void computeForce(float, bool) override {
            ++calls;
            callsInMode += FlushDenormals::isOn() ? 1 : 0;
        }
    };
    for (unsigned int callerMode : {0x1f80u, 0x1f80u | test::kRoundTowardZero}) {
        const test::FloatControlScope caller(callerMode);
        Kernel k(nullptr);
        ModeConnector c;
        k.insertConnector(&c);
        k.step(0, 0, false, false);
        EXPECT_EQ(19, c.calls);
        EXPECT_EQ(19, c.callsInMode);
        EXPECT_EQ(callerMode, test::floatControl()) << std::hex << callerMode;
        k.step(8, 1, false, true);
        EXPECT_EQ(callerMode, test::floatControl()) << std::hex << callerMode << ", funny physics";
        k.removeConnector(&c);
    }
}

TEST(Kernel, SharedPoints) {
    Kernel k(nullptr);
    Body b;
    Point* p = k.newPoint(&b, V3D::Vector3(1, 2, 3));
    EXPECT_EQ(k.newPoint(&b, V3D::Vector3(1, 2, 3)), p);
    EXPECT_EQ(p->refCount, 2);
    EXPECT_NE(k.newPoint(nullptr, V3D::Vector3(1, 2, 3)), p);
    k.releasePoint(p);
    EXPECT_EQ(k.getNumPoints(), 2);
    k.releasePoint(p);
    EXPECT_EQ(k.getNumPoints(), 1);
    k.releasePoint(nullptr);
}

TEST(Kernel, Figures) {
    Kernel k(nullptr);
    EXPECT_EQ(k.getSolverIterations(), 2);
    Body bodies[3];
    CountingConnector connectors[10];
    for (Body& b : bodies)
        k.insertBody(&b);
    for (CountingConnector& c : connectors)
        k.insertConnector(&c);
    EXPECT_EQ(k.getMatrixSize(), 28);
    EXPECT_EQ(bodies[1].getSimBody()->dt, 1.0f / 4560.0f);
    k.removeBody(&bodies[1]);
    EXPECT_EQ(bodies[1].getSimBody()->dt, 0.0f);
    EXPECT_EQ(bodies[2].kernelIndex, 1);
    for (CountingConnector& c : connectors)
        k.removeConnector(&c);
    k.removeBody(&bodies[0]);
    k.removeBody(&bodies[2]);
}

TEST(Kernel, FunnyPhysicsMovesEveryEighthStepOnly) {
    Kernel k(nullptr);
    Body b;
    b.setMass(1.0f);
    k.insertBody(&b);
    k.step(240, 30, false, true);
    EXPECT_NEAR(b.getCoordinateFrame().translation.y, 0.4f, 1e-6);
    EXPECT_NEAR(std::atan2(b.getCoordinateFrame().rotation[0][2], b.getCoordinateFrame().rotation[0][0]), 0.01f, 1e-5);
    k.step(241, 30, false, true);
    EXPECT_NEAR(b.getCoordinateFrame().translation.y, 0.4f, 1e-6);
    EXPECT_EQ(b.getPV().velocity.linear, V3D::Vector3());
    k.removeBody(&b);
}

TEST(Kernel, FunnyPhysicsTurnsItsDirectionEveryThirtyMoves) {
    struct Case {
        std::int32_t stepId;
        V3D::Vector3 move;
    } cases[] = {
        {0, V3D::Vector3(0.4f, 0, 0)},
        {232, V3D::Vector3(0.4f, 0, 0)},
        {240, V3D::Vector3(0, 0.4f, 0)},
        {480, V3D::Vector3(-0.4f, 0, 0)},
        {720, V3D::Vector3(0, -0.4f, 0)},
        {960, V3D::Vector3(0.4f, 0, 0)},
        {244, V3D::Vector3()},
    };
    for (const Case& c : cases) {
        Kernel k(nullptr);
        Body b;
        b.setMass(1.0f);
        b.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(1, 2, 3)));
        b.setVelocity(Velocity(V3D::Vector3(0, -5, 0), V3D::Vector3()));
        k.insertBody(&b);
        k.step(c.stepId, c.stepId / 8, false, true);
        const V3D::Vector3 moved = b.getCoordinateFrame().translation - V3D::Vector3(1, 2, 3);
        EXPECT_NEAR(moved.x, c.move.x, 1e-6) << c.stepId;
        EXPECT_NEAR(moved.y, c.move.y, 1e-6) << c.stepId;
        EXPECT_NEAR(moved.z, 0.0f, 1e-6) << c.stepId;
        // Nothing integrates: the velocity stays what it was.
        EXPECT_EQ(b.getPV().velocity.linear, V3D::Vector3(0, -5, 0)) << c.stepId;
        k.removeBody(&b);
    }
}

namespace {
struct Spring : CountingConnector {
    float energy;
    explicit Spring(float energy) : energy(energy) {}
    float potentialEnergy() const override { return energy; }
};
}  // namespace

TEST(Kernel, EnergiesSumTheRootBodiesAndTheMainConnectors) {
    Kernel k(nullptr);
    EXPECT_EQ(k.getBodyKineticEnergy(), 0.0f);
    EXPECT_EQ(k.getConnectorPotentialEnergy(), 0.0f);
    Body fast, spinning, held, child;
    fast.setMass(2.0f);
    fast.setVelocity(Velocity(V3D::Vector3(3, 0, 0), V3D::Vector3()));  // 9
    spinning.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(4, 1, 1)));
    spinning.setVelocity(Velocity(V3D::Vector3(), V3D::Vector3(1, 0, 0)));  // 2
    held.setMass(1.0f);
    held.setVelocity(Velocity(V3D::Vector3(0, 10, 0), V3D::Vector3()));  // not in the kernel
    child.setMass(5.0f);
    child.setParent(&fast);  // moves with its root but is not a root itself
    k.insertBody(&fast);
    k.insertBody(&spinning);
    EXPECT_FLOAT_EQ(k.getBodyKineticEnergy(), 11.0f);

    Spring a(1.5f), b(0.25f), realTime(100.0f);
    k.insertConnector(&a);
    k.insertConnector(&b);
    k.insertRealTimeConnector(&realTime);
    EXPECT_FLOAT_EQ(k.getConnectorPotentialEnergy(), 1.75f);
    EXPECT_EQ(k.getNumConnectors(), 2);
    k.removeConnector(&a);
    EXPECT_FLOAT_EQ(k.getConnectorPotentialEnergy(), 0.25f);
    k.removeConnector(&b);
    k.removeRealTimeConnector(&realTime);
    k.removeBody(&fast);
    k.removeBody(&spinning);
    child.setParent(nullptr);
}

namespace {
// Pushes with a fixed force at one shared point of a body.
struct Pusher : Connector {
    Point* point;
    V3D::Vector3 push;
    Pusher(Kernel& k, Body* b, const V3D::Vector3& at, const V3D::Vector3& push)
        : point(k.newPoint(b, at)), push(push) {}
    void computeForce(float, bool) override { point->force += push; }
    Body* getBody(std::int32_t i) const override { return i == 0 ? point->body : nullptr; }
};
}  // namespace

TEST(Kernel, LeafBodiesAreChildrenWithConnectors) {
    Kernel k(nullptr);
    Body root, child, grandchild, bare;
    child.setParent(&root);
    grandchild.setParent(&child);
    bare.setParent(&root);
    CountingConnector onChild, onGrandchild;
    struct On : CountingConnector {
        Body* b = nullptr;
        Body* getBody(std::int32_t i) const override { return i == 1 ? b : nullptr; }
    } early;
    early.b = &grandchild;
    k.insertConnector(&early);  // before the root is simulated: counted, not listed
    EXPECT_EQ(grandchild.connectorCount, 1);
    EXPECT_EQ(k.getNumLeafBodies(), 0);
    k.insertBody(&root);
    EXPECT_EQ(k.getNumLeafBodies(), 1);
    EXPECT_EQ(grandchild.leafIndex, 0);
    EXPECT_EQ(bare.leafIndex, -1);

    struct OnBody : CountingConnector {
        Body* b = nullptr;
        Body* getBody(std::int32_t i) const override { return i == 0 ? b : nullptr; }
    } onRoot, onChildA, onChildB;
    onRoot.b = &root;
    onChildA.b = &child;
    onChildB.b = &child;
    k.insertConnector(&onRoot);  // a root is never a leaf
    k.insertConnector(&onChildA);
    k.insertConnector(&onChildB);
    EXPECT_EQ(k.getNumLeafBodies(), 2);
    EXPECT_EQ(child.connectorCount, 2);
    k.removeConnector(&onChildA);
    EXPECT_EQ(child.leafIndex, 1);  // still one connector
    k.removeConnector(&early);
    EXPECT_EQ(grandchild.leafIndex, -1);
    EXPECT_EQ(child.leafIndex, 0);  // moved into the freed slot
    k.removeBody(&root);
    EXPECT_EQ(k.getNumLeafBodies(), 0);
    EXPECT_EQ(child.leafIndex, -1);
    k.removeConnector(&onChildB);
    k.removeConnector(&onRoot);
    EXPECT_EQ(k.getNumConnectors(), 0);
    bare.setParent(nullptr);
    grandchild.setParent(nullptr);
    child.setParent(nullptr);
}

TEST(Kernel, PointForcesPushTheirRootBody) {
    Kernel k(nullptr);
    Body b;
    b.setMass(1.0f);
    b.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
    b.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 10, 0)));
    k.insertBody(&b);
    // Holding the weight up at the centre: no motion.
    Pusher hold(k, &b, V3D::Vector3(0, 10, 0), V3D::Vector3(0, 196.2f, 0));
    // Equal and opposite sideways pushes half a stud off the centre: a pure
    // turn about y.
    Pusher twistA(k, &b, V3D::Vector3(0, 10, 0.5f), V3D::Vector3(1, 0, 0));
    Pusher twistB(k, &b, V3D::Vector3(0, 10, -0.5f), V3D::Vector3(-1, 0, 0));
    for (Connector* c :
         {static_cast<Connector*>(&hold), static_cast<Connector*>(&twistA), static_cast<Connector*>(&twistB)})
        k.insertConnector(c);
    EXPECT_EQ(k.getNumPoints(), 3);
    b.getSimBody()->resetForces();  // the weight is in the accumulator, as after every substep
    k.step(0, 0, false, false);
    const PV& pv = b.getPV();
    EXPECT_NEAR(pv.coordinateFrame.translation.y, 10.0f, 1e-5);
    EXPECT_NEAR(pv.velocity.linear.y, 0.0f, 1e-4);
    // Torque about y: r × F = (0, 0, 0.5) × (1, 0, 0) twice = (0, 1, 0), for
    // 19 substeps.
    EXPECT_NEAR(b.getSimBody()->angularMomentum.y, 19.0f / 4560.0f, 1e-5);
    EXPECT_GT(pv.velocity.angular.y, 0.0f);
    EXPECT_NEAR(pv.velocity.angular.x, 0.0f, 1e-6);
    for (Pusher* c : {&hold, &twistA, &twistB}) {
        k.removeConnector(c);
        k.releasePoint(c->point);
    }
    EXPECT_EQ(k.getNumPoints(), 0);
    k.removeBody(&b);
}

namespace {
// Pushes each of its bodies by `push` in every substep, throttled or not.
struct Push : Connector {
    std::vector<Body*> bodies;
    V3D::Vector3 push;
    void computeForce(float, bool) override {
        for (Body* b : bodies)
            b->accumulateForce(push);
    }
    bool canThrottle() const override { return false; }
};

// Notes the x of its body's force sum in every substep.
struct ForceReader : Connector {
    Body* body = nullptr;
    bool reads = true;
    std::vector<float> seen;
    void computeForce(float, bool) override { seen.push_back(body->getForce().x); }
    bool readsWaitingForces() const override { return reads; }
};
}  // namespace

// In throttled steps only the bodies that may not wait move. Whether or not
// a real-time connector reads the force sums of one that waits, the moving
// one ends where it would, a reader sees each substep's force alone, and
// the waiting one's sums hold its weight alone when the step ends.
TEST(Kernel, AThrottledStepLeavesTheWaitingBodysForcesAsEverySubstepClearingThem) {
    PV movedTo[2];
    for (int reads = 0; reads < 2; ++reads) {
        SCOPED_TRACE(reads ? "a reader of the waiting body's forces" : "no reader");
        Kernel k(nullptr);
        Body waiting, moving;
        moving.setCanThrottle(false);
        for (Body* b : {&waiting, &moving}) {
            b->setMass(2.0f);
            b->setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
            b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(b == &waiting ? 5.0f : -5.0f, 10, 0)));
            k.insertBody(b);
            b->getSimBody()->resetForces();
        }
        Push push;
        push.bodies = {&waiting, &moving};
        push.push = V3D::Vector3(3, 0, 0);
        k.insertConnector(&push);
        ForceReader reader;
        reader.body = &waiting;
        reader.reads = reads != 0;
        k.insertRealTimeConnector(&reader);
        for (int step = 0; step < 2; ++step)
            k.step(step, 0, true, false);
        EXPECT_EQ(waiting.getPV().coordinateFrame.translation, V3D::Vector3(5, 10, 0));
        EXPECT_EQ(waiting.getForce(), V3D::Vector3(0, waiting.getSimBody()->gravityForce, 0));
        EXPECT_EQ(waiting.getTorque(), V3D::Vector3());
        if (reads) {
            ASSERT_EQ(reader.seen.size(), 38u);
            for (float x : reader.seen)
                EXPECT_EQ(x, 3.0f);
        }
        movedTo[reads] = moving.getPV();
        EXPECT_GT(movedTo[reads].velocity.linear.x, 0.0f);
        k.removeRealTimeConnector(&reader);
        k.removeConnector(&push);
        k.removeBody(&waiting);
        k.removeBody(&moving);
    }
    EXPECT_EQ(movedTo[0].coordinateFrame.translation, movedTo[1].coordinateFrame.translation);
    EXPECT_EQ(movedTo[0].velocity.linear, movedTo[1].velocity.linear);
}

namespace {
// A reader of its own body's force sums only, as a character's hooks read
// their torso's.
struct OwnForceReader : ForceReader {
    bool readsOnlyItsBodiesForces() const override { return true; }
    Body* getBody(std::int32_t i) const override { return i == 0 ? body : nullptr; }
};
}  // namespace

// A real-time connector that reads only its own waiting body's sums sees
// them cleared in every substep, while the sums of a waiting body nobody
// reads add up unread until the step's last substep clears them.
TEST(Kernel, AReaderOfItsOwnBodysForcesLeavesTheOtherWaitingBodiesUncleared) {
    Kernel k(nullptr);
    Body read, other;
    for (Body* b : {&read, &other}) {
        b->setMass(2.0f);
        b->setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
        b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(b == &read ? 5.0f : -5.0f, 10, 0)));
        k.insertBody(b);
        b->getSimBody()->resetForces();
    }
    Push push;
    push.bodies = {&read, &other};
    push.push = V3D::Vector3(3, 0, 0);
    k.insertConnector(&push);
    OwnForceReader reader;
    reader.body = &read;
    // Peeks at what no connector says it reads.
    ForceReader peek;
    peek.body = &other;
    peek.reads = false;
    k.insertRealTimeConnector(&reader);
    k.insertRealTimeConnector(&peek);
    k.step(0, 0, true, false);
    ASSERT_GT(reader.seen.size(), 2u);
    ASSERT_EQ(peek.seen.size(), reader.seen.size());
    for (std::size_t s = 0; s < reader.seen.size(); ++s) {
        EXPECT_EQ(reader.seen[s], 3.0f) << "substep " << s;
        EXPECT_EQ(peek.seen[s], 3.0f * float(s + 1)) << "substep " << s;
    }
    for (Body* b : {&read, &other})
        EXPECT_EQ(b->getForce(), V3D::Vector3(0, b->getSimBody()->gravityForce, 0));
    k.removeRealTimeConnector(&peek);
    k.removeRealTimeConnector(&reader);
    k.removeConnector(&push);
    k.removeBody(&read);
    k.removeBody(&other);
}
