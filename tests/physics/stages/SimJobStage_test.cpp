/*
 * Checks which simulation jobs exist, who belongs to them and when moving parts are notified. Full
 * scenes are stepped to see an awake assembly gain a job and a kernel body and lose both on
 * falling asleep, while bare jobs inserted by hand show how records pass between jobs. The notices
 * run on a countdown: a touch tells a part false, and manager ticks count down until it is told
 * true. Stepping touches parts but does not tick, so the tests drive both.
 */
#include "physics/PhysicsScene.h"

#include "physics/assembly/IMoving.h"
#include "physics/assembly/ReplicationRecord.h"
#include "physics/assembly/SimJob.h"
#include "physics/kernel/Kernel.h"
#include "physics/stages/SimJobStage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// A job with no clump or assembly behind it, enough to test the stage's list and the handing over
// of members.
struct FreeJob : SimJob {
    Clump* getClump() const override { return nullptr; }
    Clump* getAssembly() const override { return nullptr; }
};

struct Record : ReplicationRecord {};

// A part's moving notice: the values it was told, in order.
struct Part : IMoving {
    std::vector<bool> told;
    void setCanAggregate(bool value) override { told.push_back(value); }
    bool hasTouchedListeners() const override { return false; }
};

}  // namespace

TEST(SimJobStage, OneJobAndOneKernelBodyPerAwakeAssembly) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0));
    Primitive* member = s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(0, 2.2f, 0));
    // The weld puts both primitives in one assembly, so the two share a single job and a single
    // kernel body.
    s.join(Joint::WELD_JOINT, brick, member);
    SimJobStage* stage = s.world.getSimJobStage();
    EXPECT_TRUE(stage->getJobs().empty());
    s.step();
    ASSERT_EQ(stage->getJobs().size(), 1u);
    SimJob* job = stage->getJobs().front();
    Clump* assembly = brick->getClump();
    EXPECT_EQ(job->getAssembly(), assembly);
    EXPECT_EQ(job->getClump(), assembly);
    EXPECT_EQ(assembly->simJob, job);
    EXPECT_EQ(SimJobStage::getSimJobOf(member), job);
    EXPECT_EQ(SimJobStage::getSimJobOf(nullptr), nullptr);
    // The plate is in the scene too but adds no body, so body 0 must be the brick's.
    EXPECT_EQ(s.world.getKernel()->getNumBodies(), 1);
    EXPECT_EQ(s.world.getKernel()->getBody(0), brick->getBody());
    EXPECT_EQ(assembly->getStageType(), IStage::KERNEL_STAGE);

    ASSERT_GT(s.stepUntilAsleep(), 0);
    EXPECT_TRUE(stage->getJobs().empty());
    EXPECT_EQ(assembly->simJob, nullptr);
    EXPECT_EQ(s.world.getKernel()->getNumBodies(), 0);
    EXPECT_EQ(assembly->getStageType(), IStage::SLEEP_STAGE);
}

TEST(SimJobStage, ARemovedJobHandsItsMembersToTheNext) {
    World world;
    SimJobStage* stage = world.getSimJobStage();
    FreeJob a, b, c;
    for (SimJob* j : {&a, &b, &c})
        stage->insertSimJob(j);
    // Jobs follow insertion order a, b, c, and the last wraps round to the first.
    EXPECT_EQ(stage->nextJob(&a), &b);
    EXPECT_EQ(stage->nextJob(&c), &a);
    Record r1, r2, r3;
    r1.setJob(&b);
    r2.setJob(&b);
    r3.setJob(&c);
    EXPECT_TRUE(r1.hasJob());

    stage->removeSimJob(&b);  // to the next
    EXPECT_EQ(r1.getJob(), &c);
    EXPECT_EQ(r2.getJob(), &c);
    EXPECT_EQ(c.members.size(), 3u);
    EXPECT_TRUE(b.members.empty());

    stage->removeSimJob(&c);  // from the last to the first
    EXPECT_EQ(r3.getJob(), &a);
    EXPECT_EQ(a.members.size(), 3u);

    // Leaving gives a non-negative result while the record has a job and -1 once it has none, so a
    // second leave is harmless.
    EXPECT_EQ(r2.leaveJob() >= 0, true);
    EXPECT_FALSE(r2.hasJob());
    EXPECT_EQ(a.members.size(), 2u);
    EXPECT_EQ(r2.leaveJob(), -1);

    stage->removeSimJob(&a);  // the only job: its members are left without one
    EXPECT_FALSE(r1.hasJob());
    EXPECT_FALSE(r3.hasJob());
    EXPECT_TRUE(stage->getJobs().empty());
}

TEST(SimJobStage, MovingPartsAreToldOnceAndAgainAfterTheirCountdown) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0));
    // A brick that fell asleep would lose its job, and the later steps would no longer touch the
    // part.
    brick->setCanSleep(false);
    IMovingManager manager;
    Part part;
    part.setManager(&manager);
    brick->setOwner(&part);
    s.step();  // the assembly enters the simulation during the kernel steps
    EXPECT_TRUE(part.told.empty());
    s.step();  // the user-interface step tells the moving part
    ASSERT_EQ(part.told, std::vector<bool>{false});
    EXPECT_EQ(part.countdown, 30);
    // Steps during the countdown neither repeat the notice nor restart it: 29 ticks take 30 down
    // to 1, and the next tick tells the part true.
    for (int i = 0; i < 29; ++i) {
        manager.tick();
        s.step();
    }
    EXPECT_EQ(part.told, std::vector<bool>{false});
    manager.tick();
    EXPECT_EQ(part.told, (std::vector<bool>{false, true}));
    EXPECT_TRUE(manager.moving.empty());
    s.step();
    EXPECT_EQ(part.told, (std::vector<bool>{false, true, false}));
    // The part and manager are destroyed before the scene, so the brick must let go of its owner
    // first.
    brick->setOwner(nullptr);
    part.setManager(nullptr);
}

TEST(SimJobStage, MovingNoticesAndTheirManagers) {
    IMovingManager first, second;
    Part p;
    p.setManager(&first);
    p.touch();
    p.touch();  // a running countdown is not restarted
    EXPECT_EQ(p.told, std::vector<bool>{false});
    first.tick();
    EXPECT_EQ(p.countdown, 29);
    // A new manager while counting: told again, registered there.
    p.setManager(&second);
    EXPECT_EQ(p.told, (std::vector<bool>{false, false}));
    EXPECT_TRUE(first.moving.empty());
    EXPECT_EQ(second.moving.count(&p), 1u);

    // An element leaving the manager during the tick, the one the tick stands
    // on or the next one, lets the tick go on with those that are left.
    struct Leaver : Part {
        IMoving* leaving = nullptr;
        void setCanAggregate(bool value) override {
            Part::setCanAggregate(value);
            if (value && leaving)
                leaving->setManager(nullptr);
        }
    };
    for (int whom : {0, 1}) {
        IMovingManager m;
        Leaver a, b, c;
        for (Leaver* x : {&a, &b, &c}) {
            x->setManager(&m);
            x->touch();
            // With one count left, a single tick ends all three countdowns.
            x->countdown = 1;
        }
        // The order is read from the manager's own container, since the tick's order need not be
        // that of registration.
        Leaver* order[3];
        int n = 0;
        for (IMoving* x : m.moving)
            order[n++] = static_cast<Leaver*>(x);
        // For 0 the first part removes itself inside its own notice; for 1 it removes the part the
        // tick would reach next, whose last notice then stays false.
        order[0]->leaving = order[whom];
        m.tick();
        EXPECT_TRUE(m.moving.empty()) << whom;
        EXPECT_EQ(order[0]->told.back(), true) << whom;
        EXPECT_EQ(order[1]->told.back(), whom == 0) << whom;  // told only when still registered
        EXPECT_EQ(order[2]->told.back(), true) << whom;
    }
    p.setManager(nullptr);
}
