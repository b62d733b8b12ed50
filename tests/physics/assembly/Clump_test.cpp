/*
 * Builds small assemblies and checks how primitives group into clumps, which primitive becomes the
 * root, and which edges reach the later stages. Most tests place parts in a scene, join them, and
 * read the clump again through the primitives, since a join, an anchor change or a removed joint
 * can change the root or the grouping. Some results are checked at once and others only after the
 * world assembles or steps, so the order of calls inside a test is part of what it checks. One
 * test builds clumps by hand with no world and therefore links the edges, marks the spanning tree
 * and deletes the clumps itself.
 */
#include "physics/PhysicsScene.h"

#include "core/Name.h"
#include "physics/assembly/Clump.h"
#include "physics/assembly/ExternalEdges.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/stages/AssemblyStage.h"
#include "physics/stages/IStage.h"
#include "physics/stages/TreeStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace clump_test {

using namespace VNT;
using namespace VNT::test;

namespace {

// Collects the primitives in traversal order, root first, so callers can compare order as well as
// membership. The walk continues into clumps attached by motors: a top clump of three members with
// two single-primitive clumps attached gives five entries.
std::vector<Primitive*> members(const Clump* c) {
    std::vector<Primitive*> out;
    for (Primitive* p = c->beginPrimitives(); p != c->endPrimitives(); p = c->next(p))
        out.push_back(p);
    return out;
}

// Keeps both kinds of event in one log, true for on and false for off, so their relative order is
// kept. The world is given a pointer to this object, so a test removes it from both notifiers
// before it ends.
struct Events : Listener<World, AssemblyPhysicsOn>, Listener<World, AssemblyPhysicsOff> {
    std::vector<std::pair<bool, Primitive*>> log;
    void onEvent(World*, const AssemblyPhysicsOn& e) override { log.push_back({true, e.root}); }
    void onEvent(World*, const AssemblyPhysicsOff& e) override { log.push_back({false, e.root}); }
};

}  // namespace

TEST(Clump, ALonePrimitiveIsAClumpOfItsOwn) {
    Scene s;
    Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 50, 0));
    Clump* c = p->getClump();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getRootPrimitive(), p);
    EXPECT_EQ(c->getTop(), c);
    EXPECT_EQ(p->getOwnClump(), c);
    // The half sizes are 2, 0.6 and 1, whose squares are the 4, 0.36 and 1 under the root.
    EXPECT_NEAR(c->getRadius(), std::sqrt(4.0f + 0.36f + 1.0f), 1e-5f);  // half the diagonal
    EXPECT_EQ(c->getExternalEdges().size(), 0);
    // A primitive with no joints of its own still has a parent joint in the tree: an unanchored
    // one hangs from a free joint.
    EXPECT_EQ(static_cast<Joint*>(c->getParentJoint())->getJointType(), Joint::FREE_JOINT);
    EXPECT_TRUE(c->getAllCanSleep());
    EXPECT_EQ(c->countMotors(), 0);

    Primitive* q = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(3, 50, 0));  // shares cells: a contact
    ASSERT_EQ(c->getExternalEdges().size(), 1);
    EXPECT_TRUE(c->getExternalEdges()[0]->isContact());
    EXPECT_EQ(c->getOtherClump(c->getExternalEdges()[0]), q->getClump());
}

TEST(Clump, WeldedPrimitivesHangBelowTheHeavier) {
    const Name& scope = Name::declare("clump test scope", -1);
    struct Case {
        V3D::Vector3 sizeA, sizeB;
        int serialA, serialB;
        bool rootIsA;
    } cases[] = {
        {V3D::Vector3(4, 1, 4), V3D::Vector3(2, 1, 2), 1, 2, true},
        {V3D::Vector3(2, 1, 2), V3D::Vector3(4, 1, 4), 1, 2, false},
        {V3D::Vector3(2, 1, 2), V3D::Vector3(2, 1, 2), 1, 2, false},  // equal: the greater identity roots
        {V3D::Vector3(2, 1, 2), V3D::Vector3(2, 1, 2), 2, 1, true},
        // Weight is the floor of the largest face area: 2.9 x 2.9 floors to 8.
        {V3D::Vector3(2.9f, 1, 2.9f), V3D::Vector3(1, 2, 4), 1, 2, false},
    };
    for (const Case& c : cases) {
        Scene s;
        Primitive* a = s.add(c.sizeA, V3D::Vector3(0, 50, 0));
        Primitive* b = s.add(c.sizeB, V3D::Vector3(3, 50, 0));
        // Identities must be in place before the join, because the join picks the root and falls
        // back on the identity when weights are equal.
        a->setGuid(Guid(&scope, c.serialA));
        b->setGuid(Guid(&scope, c.serialB));
        Joint* w = s.join(Joint::WELD_JOINT, a, b);
        // In the last case b's largest face is 2 x 4 = 8 and a's is 8.41, floored to 8. The
        // weights tie, and b roots by its greater serial, 2 against 1. Without the floor a would
        // win.
        Primitive* root = c.rootIsA ? a : b;
        Primitive* member = c.rootIsA ? b : a;
        Clump* clump = a->getClump();
        ASSERT_EQ(clump, b->getClump());
        EXPECT_EQ(clump->getRootPrimitive(), root) << c.serialA << c.sizeA.x;
        EXPECT_EQ(member->getBody()->getParent(), root->getBody());
        EXPECT_TRUE(w->inSpanningTree);
        EXPECT_EQ(members(clump), (std::vector<Primitive*>{root, member}));
        // The member stays where it was.
        EXPECT_NEAR(member->getCoordinateFrame().translation.x, c.rootIsA ? 3.0f : 0.0f, 1e-5f);
        EXPECT_EQ(Primitive::getEdgeChild(w), member);
        // Depth counts the root as 1, so a direct child is at 2.
        EXPECT_EQ(member->getTreeDepth(), 2);
    }
}

// Follows one welded pair from simulated to anchored and back. By weight the 4 x 4 part roots over
// the 2 x 2 one, but an anchored primitive takes the root whatever its weight.
TEST(Clump, AnchoringAMemberMovesTheRootAndTakesTheAssemblyOut) {
    Scene s;
    Events events;
    s.world.Notifier<World, AssemblyPhysicsOn>::addListener(&events);
    s.world.Notifier<World, AssemblyPhysicsOff>::addListener(&events);
    Primitive* big = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, 50, 0));
    Primitive* small = s.add(V3D::Vector3(2, 1, 2), V3D::Vector3(3, 50, 0));
    s.join(Joint::WELD_JOINT, big, small);
    s.world.assemble();
    Clump* assembly = big->getClump();
    EXPECT_EQ(assembly->getStageType(), IStage::SLEEP_STAGE);
    // The welded pair is announced as one assembly, named by its root, so there is one event and
    // not one for each primitive.
    ASSERT_EQ(events.log.size(), 1u);
    EXPECT_EQ(events.log[0], std::make_pair(true, big));

    small->setAnchor(true);
    // The clump is fetched again after anchoring, since the earlier pointer need not describe the
    // current assembly.
    Clump* now = small->getClump();
    ASSERT_EQ(now, big->getClump());
    EXPECT_EQ(now->getRootPrimitive(), small);
    EXPECT_EQ(big->getBody()->getParent(), small->getBody());
    // Stages are compared by their order. Anchoring has already pulled the assembly back from the
    // sleep stage here, before any step runs.
    EXPECT_LE(now->getStageType(), IStage::TREE_STAGE);
    s.step();
    EXPECT_EQ(now->getStageType(), IStage::TREE_STAGE);  // anchored assemblies stay here
    EXPECT_EQ(s.world.getKernel()->getNumBodies(), 0);
    EXPECT_EQ(small->getCoordinateFrame().translation, V3D::Vector3(3, 50, 0));
    EXPECT_EQ(events.log.back().first, false);
    // The off event names the root the assembly had while it was simulated, so it pairs with the
    // earlier on event although the root is now the small part.
    EXPECT_EQ(events.log.back().second, big);

    // Off and on again: one ground joint, back in the simulation.
    small->setAnchor(false);
    small->setAnchor(true);
    small->setAnchor(false);
    // Counts both kinds of ground joint together, so a leftover anchor joint beside the new free
    // joint would give 2 and fail the check.
    int groundJoints = 0;
    for (Edge* e = small->firstJoint(); e; e = small->nextJoint(e)) {
        const Joint::JointType t = static_cast<Joint*>(e)->getJointType();
        groundJoints += t == Joint::ANCHOR_JOINT || t == Joint::FREE_JOINT;
    }
    EXPECT_EQ(groundJoints, 1);
    s.step();
    EXPECT_TRUE(s.world.isAwake(small));
    // With no anchor left the weight decides again, and the heavier part returns to the root.
    EXPECT_EQ(big->getClump()->getRootPrimitive(), big);
    s.world.Notifier<World, AssemblyPhysicsOn>::removeListener(&events);
    s.world.Notifier<World, AssemblyPhysicsOff>::removeListener(&events);
}

TEST(Clump, ContactsGoDownOnlyBetweenDifferentAssemblies) {
    Scene s;
    Primitive* plate = s.plate();
    Primitive* otherPlate = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(3, 1, 0), true);
    Primitive* a = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(-10, 1.5f, 0));
    Primitive* b = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(-7.5f, 1.5f, 0));
    Primitive* c = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(20, 1.5f, 0));
    s.join(Joint::WELD_JOINT, a, b);
    s.world.assemble();
    struct Case {
        Primitive *p, *q;
        bool below;
    } cases[] = {
        {a, b, false},               // one clump
        {plate, otherPlate, false},  // two anchored clumps
        {plate, a, true},
        {plate, c, true},
    };
    for (const Case& k : cases) {
        Edge* e = Primitive::getContact(k.p, k.q);
        ASSERT_NE(e, nullptr);
        // A stage beyond the tree stage means the contact went on towards simulation. A contact
        // held back still exists, which is why the lookup above must succeed in the false cases
        // too.
        EXPECT_EQ(e->getStageType() > IStage::TREE_STAGE, k.below);
    }
}

TEST(Clump, AContactWaitsWhileAJointBetweenTheSamePrimitivesIsSimulated) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 50, 0));
    Primitive* b = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(2.5f, 50, 0));
    s.world.assemble();
    Edge* contact = Primitive::getContact(a, b);
    ASSERT_NE(contact, nullptr);
    // Two separate clumps, so the contact goes down until the hinge is added.
    EXPECT_GE(contact->getStageType(), IStage::SLEEP_STAGE);
    Joint* hinge = s.join(Joint::ROTATE_JOINT, a, b);
    // The hinge sends the contact back at once, with no step in between. The step further down
    // then checks that an ordinary pass doesn't let it through again.
    EXPECT_EQ(contact->getStageType(), IStage::ASSEMBLY_STAGE);
    EXPECT_GE(hinge->getStageType(), IStage::SLEEP_STAGE);
    s.step();
    EXPECT_EQ(contact->getStageType(), IStage::ASSEMBLY_STAGE);
    s.world.removeJoint(hinge);
    // Removing the hinge is enough to release the waiting contact, again without a step.
    EXPECT_GE(contact->getStageType(), IStage::SLEEP_STAGE);
}

TEST(Clump, AWeakerCyclingWeldWaitsAsASpare) {
    Scene s;
    Primitive* big = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, 50, 0));
    Primitive* b = s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(3, 50, 0));
    Primitive* c = s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(3, 50, 2));
    Joint* bigB = s.join(Joint::WELD_JOINT, big, b);
    Joint* bigC = s.join(Joint::WELD_JOINT, big, c);
    // Closes a loop of three welds over three primitives. A tree needs just two, and the one
    // between the two light parts is left out.
    Joint* bc = s.join(Joint::WELD_JOINT, b, c);
    EXPECT_TRUE(bigB->inSpanningTree);
    EXPECT_TRUE(bigC->inSpanningTree);
    EXPECT_FALSE(bc->inSpanningTree);
    EXPECT_EQ(bc->getStageType(), IStage::TREE_STAGE);
    EXPECT_EQ(members(big->getClump()).size(), 3u);

    s.world.removeJoint(bigB);
    // The spare takes over as soon as the loop is broken, so b stays in the assembly, now reached
    // through c: big is at depth 1, c at 2 and b at 3.
    EXPECT_TRUE(bc->inSpanningTree);
    EXPECT_EQ(b->getBody()->getParent(), c->getBody());
    EXPECT_EQ(b->getClump(), big->getClump());
    EXPECT_EQ(b->getTreeDepth(), 3);
    EXPECT_NEAR(b->getCoordinateFrame().translation.x, 3.0f, 1e-5f);
    EXPECT_NEAR(b->getCoordinateFrame().translation.z, 0.0f, 1e-5f);
}

// The largest faces are 36, 25, 16 and 9, so the first primitive roots and the chain hangs
// straight down from it.
TEST(Clump, MaxTreeDepthFollowsTheReRootingWalks) {
    Scene s;
    const int n = 4;
    std::vector<Primitive*> chain;
    for (int i = 0; i < n; ++i)  // lighter and lighter: each hangs below the one before
        chain.push_back(s.add(V3D::Vector3(float(6 - i), 1, float(6 - i)), V3D::Vector3(7.0f * float(i), 50, 0)));
    for (int i = 1; i < n; ++i)
        s.join(Joint::WELD_JOINT, chain[i - 1], chain[i]);
    // Still zero although the chain is already four deep: hanging lighter parts below heavier ones
    // needs no re-rooting walk, and only such walks raise this metric.
    EXPECT_EQ(s.world.getMetric(3), 0);
    EXPECT_EQ(chain[n - 1]->getTreeDepth(), n);

    // Anchoring the far end re-roots the whole chain from there.
    chain[n - 1]->setAnchor(true);
    // The walk from the new root up to the old one crosses three parent links in a chain of four,
    // hence n - 1.
    EXPECT_EQ(s.world.getMetric(3), n - 1);
    EXPECT_EQ(chain[0]->getTreeDepth(), n);
    EXPECT_EQ(chain[0]->getClump()->getRootPrimitive(), chain[n - 1]);
    chain[n - 1]->setAnchor(false);
    EXPECT_EQ(s.world.getMetric(3), n - 1);  // never goes back down
}

// Uses bare primitives, joints and clumps with no world, so the test does by hand what assembly
// otherwise does. The serials 20 and 10 run against the order of attachment, to show that the
// order of children doesn't depend on it.
TEST(Clump, MembersAndMotorsStandAlone) {
    Primitive r(Geometry::BLOCK), m(Geometry::BLOCK), leaf(Geometry::BLOCK), x(Geometry::BLOCK), y(Geometry::BLOCK);
    const Name& scope = Name::declare("clump motor scope", -1);
    x.setGuid(Guid(&scope, 20));
    y.setGuid(Guid(&scope, 10));
    for (Primitive* p : {&r, &m, &leaf, &x, &y})
        p->setSize(V3D::Vector3(1, 1, 1));
    KindJoint rm(Joint::WELD_JOINT, &r, &m, V3D::CoordinateFrame(V3D::Vector3(1, 0, 0)));
    KindJoint ml(Joint::WELD_JOINT, &m, &leaf, V3D::CoordinateFrame(V3D::Vector3(0, 1, 0)));
    MotorLike rx(Joint::MOTOR_JOINT, &r, &x, V3D::CoordinateFrame(V3D::Vector3(0, 0, 1)));
    MotorLike ry(Joint::MOTOR_JOINT, &r, &y, V3D::CoordinateFrame(V3D::Vector3(0, 0, -1)));
    Joint* all[] = {&rm, &ml, &rx, &ry};
    for (Joint* j : all) {
        // The edges have to be in the primitives' lists and marked as tree edges before the clumps
        // are built on them.
        Primitive::insertEdge(j);
        j->inSpanningTree = true;
    }
    Clump* top = new Clump(&r);
    top->joinPrimitive(&r, &rm, &m);
    top->joinPrimitive(&m, &ml, &leaf);
    // Both child clumps must exist before they are attached, since attaching names only their root
    // primitives.
    Clump* cx = new Clump(&x);
    Clump* cy = new Clump(&y);
    top->attachClump(&r, &rx, &x);
    top->attachClump(&r, &ry, &y);

    // The joint offsets add up along the chain: (1, 0, 0) from r to m, then (0, 1, 0) from m to
    // the leaf.
    EXPECT_EQ(leaf.getCoordinateFrame().translation, V3D::Vector3(1, 1, 0));
    EXPECT_EQ(x.getClump(), top);
    EXPECT_EQ(x.getOwnClump(), cx);
    EXPECT_EQ(cx->getParent(), top);
    ASSERT_EQ(top->getChildren().size(), 2u);
    EXPECT_EQ(top->getChildren()[0], cy);  // the lower root identity first
    EXPECT_EQ(top->countMotors(), 2);
    EXPECT_EQ(top->getMotor(0), &ry);
    EXPECT_EQ(top->getMotor(1), &rx);
    EXPECT_EQ(top->getMotor(2), nullptr);
    EXPECT_EQ(members(top).size(), 5u);  // the mechanism
    std::vector<Primitive*> own;
    // This mask keeps the walk inside one clump, so it leaves out x and y, which the full walk
    // above includes.
    for (Primitive* p = &r; p; p = Clump::nextInTraversal(&r, p, Clump::MEMBERS))
        own.push_back(p);
    EXPECT_EQ(own, (std::vector<Primitive*>{&r, &m, &leaf}));

    // Removing a middle member takes every member below it along.
    top->removePrimitive(&m);
    EXPECT_EQ(m.getOwnClump(), nullptr);
    EXPECT_EQ(leaf.getOwnClump(), nullptr);
    EXPECT_EQ(leaf.getBody()->getParent(), nullptr);
    EXPECT_EQ(leaf.getCoordinateFrame().translation, V3D::Vector3(1, 1, 0));  // stays put
    // What remains is r with the two motor-attached primitives, x and y.
    EXPECT_EQ(members(top).size(), 3u);

    // Turning one primitive's sleep permission off reaches the top clump.
    EXPECT_TRUE(top->getAllCanSleep());
    // Changing the primitive doesn't notify the clump here. The cached answer holds until the
    // clump is marked dirty, so code that changes the permission must do both.
    y.setCanSleep(false);
    EXPECT_TRUE(top->getAllCanSleep());  // cached
    top->setAllCanSleepDirty();
    EXPECT_FALSE(top->getAllCanSleep());

    // Deleting an attached clump takes it off its parent, which drops the motor count. The
    // children go before the top clump, and the edges are unlinked last, while the joints and
    // primitives still exist.
    delete cx;
    EXPECT_EQ(top->countMotors(), 1);
    delete cy;
    delete top;
    EXPECT_EQ(r.getOwnClump(), nullptr);
    for (Joint* j : all)
        Primitive::removeEdge(j);
}

TEST(Clump, AMotorMakesOneAssemblyOfTwoClumps) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, 50, 0));
    Primitive* b = s.add(V3D::Vector3(2, 1, 2), V3D::Vector3(0, 50, 5));
    Joint* motor = s.join(Joint::MOTOR_JOINT, a, b);
    s.world.assemble();
    Clump* top = a->getClump();
    EXPECT_EQ(b->getClump(), top);
    EXPECT_NE(b->getOwnClump(), top);
    // Only the top clump travels through the stages. The attached clump keeps its identity but is
    // in no stage of its own.
    EXPECT_EQ(b->getOwnClump()->getStage(), nullptr);
    EXPECT_EQ(top->countMotors(), 1);
    EXPECT_EQ(top->getMotor(0), motor);
    EXPECT_EQ(s.world.getSleepStage()->getAssemblies(SleepStage::WOKEN).size(), 1u);
    s.step();
    EXPECT_EQ(s.world.getKernel()->getNumBodies(), 1);
    EXPECT_NEAR(b->getCoordinateFrame().translation.z, 5.0f, 1e-4f);
    EXPECT_LT(b->getCoordinateFrame().translation.y, 50.0f);  // falls with a
    s.world.removeJoint(motor);
    // Splitting the mechanism takes effect in the kernel with this step, after which the two parts
    // are simulated as separate bodies.
    s.step();
    EXPECT_NE(b->getClump(), a->getClump());
    EXPECT_EQ(s.world.getKernel()->getNumBodies(), 2);
}

TEST(Clump, OnlyTheRootMovesAClump) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, 50, 0));
    Primitive* b = s.add(V3D::Vector3(2, 1, 2), V3D::Vector3(3, 50, 0));
    s.join(Joint::WELD_JOINT, a, b);
    // Setting a member's frame is ignored outright: it neither shifts the member within the clump
    // nor drags the clump along.
    b->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(10, 10, 10)));
    EXPECT_EQ(b->getCoordinateFrame().translation, V3D::Vector3(3, 50, 0));
    // Moving the root by 10 in y carries the member with it at its fixed offset of 3 in x.
    a->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 60, 0)));
    EXPECT_EQ(b->getCoordinateFrame().translation, V3D::Vector3(3, 60, 0));
    // The broadphase follows every member.
    EXPECT_EQ(b->cellBox.low[1], 7);
}

// The two welded pairs are mirror cases: a high root with a low member, and a low root with a high
// member. Only the second is reported, and only by its root, so the members' heights count neither
// for nor against.
TEST(Clump, FallenAssembliesAreJudgedByTheirRoot) {
    Scene s;
    ThrottleMode mode(World::Disabled);
    Primitive* root = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, -499, 0));
    Primitive* member = s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(0, -600, 0));
    Primitive* low = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(50, -600, 0));
    Primitive* lowMember = s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(50, -400, 0));
    s.join(Joint::WELD_JOINT, root, member);
    s.join(Joint::WELD_JOINT, low, lowMember);
    s.step();
    V3D::Array<Primitive*> fallen;
    s.world.collectFallenPrimitives(fallen);
    ASSERT_EQ(fallen.size(), 1);
    EXPECT_EQ(fallen[0], low);
}

// Visiting the external edges gives getExternalEdges' list in its order,
// whether the clump is one primitive (read from its own lists) or several
// (the kept list), and stops where the visit says so.
TEST(Clump, VisitingTheExternalEdgesFollowsTheList) {
    struct Case {
        const char* name;
        bool weld;    // a and b welded into one clump
        bool rotate;  // a hinge from a to a far part
    } cases[] = {
        {"one primitive", false, false}, {"welded pair", true, false}, {"one primitive with a hinge", false, true}};
    for (const Case& c : cases) {
        Scene s;
        // The second brick lies flush on the first (1.2 apart, 1.2 high), and the two cubes touch
        // its sides at x = 2 and x = -2. This gives at least two external edges in each case.
        Primitive* a = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 50, 0));
        Primitive* b = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 51.2f, 0));
        s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(3, 50, 0));
        s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(-3, 50, 0));
        if (c.weld)
            s.join(Joint::WELD_JOINT, a, b);
        if (c.rotate)
            s.join(Joint::ROTATE_JOINT, a, s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(0, 40, 0)));
        Clump* clump = a->getClump();
        const V3D::Array<Edge*>& list = clump->getExternalEdges();
        // Copied so the expected order is fixed before the visits run.
        std::vector<Edge*> expected(list.getCArray(), list.getCArray() + list.size());
        ASSERT_GE(expected.size(), 2u) << c.name;
        // A joint to another clump comes before the contacts in the list. The weld never appears,
        // because both its ends are in the same clump.
        EXPECT_EQ(!expected[0]->isContact(), c.rotate) << c.name;  // the hinge leads to another clump
        std::vector<Edge*> visited;
        forEachExternalEdge(clump, [&](Edge* e) {
            visited.push_back(e);
            return true;
        });
        EXPECT_EQ(visited, expected) << c.name;
        visited.clear();
        forEachExternalEdge(clump, [&](Edge* e) {
            visited.push_back(e);
            // Returning false ends the visit. The second edge is still recorded, so exactly two
            // are expected, which the size check above guarantees are there.
            return visited.size() < 2;
        });
        EXPECT_EQ(visited, std::vector<Edge*>(expected.begin(), expected.begin() + 2)) << c.name;
    }
}

}  // namespace clump_test
