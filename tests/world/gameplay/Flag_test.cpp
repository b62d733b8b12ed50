/*
 * Drives flags and flag stands in a small data model on a clock moved by hand. The fixture's
 * helpers build the stands, flags and characters; a test then reparents a flag, fires a touch or
 * calls wait, and reads the outcome from the stand, the flag's snapshot or the timer's pending
 * count. Delayed work runs on a heartbeat of the run service, so moving the clock has no effect
 * until a heartbeat follows.
 */
#include "world/gameplay/Flag.h"

#include "core/ServiceProvider.h"
#include "world/gameplay/FlagStand.h"
#include "world/gameplay/FlagStandService.h"
#include "world/gameplay/GameplayClock.h"
#include "world/gameplay/TimerService.h"
#include "world/model/RunService.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

using test::GameplayClock;
using test::make;

class FlagTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimerService::setClock(&GameplayClock::read);
        run = ServiceProvider::create<RunService>(game.get());
    }
    // The clock is static state of the service and outlives this fixture, so it is put back for
    // whichever test runs next.
    void TearDown() override { TimerService::setClock(nullptr); }

    // The clock moves first, so work that fell due in the interval runs on this one heartbeat. The
    // 0.1 step plays no part in due times, which come from the clock.
    void wait(double seconds) {
        GameplayClock::time() += seconds;
        run->heartbeat(0.1f);
    }
    std::shared_ptr<FlagStand> standAt(const V3D::Vector3& at, int color) {
        auto stand = make<FlagStand>();
        stand->setSize(V3D::Vector3(4.0f, 0.4f, 4.0f));
        stand->setCoordinateFrame(V3D::CoordinateFrame(at));
        stand->setTeamColor(BrickColor(color));
        stand->setAnchored(true);
        stand->setParent(game.workspace());
        return stand;
    }
    std::shared_ptr<Flag> flagWithHandle(int color, const V3D::Vector3& at) {
        auto f = make<Flag>();
        f->setTeamColor(BrickColor(color));
        // Named before it joins the flag, which watches the touches of the
        // handle it has when a part arrives.
        auto handle = test::partAt(at, nullptr, V3D::Vector3(1.0f, 0.6f, 1.0f));
        handle->setName("Handle");
        handle->setParent(f.get());
        // The flag joins the workspace last, when it already has a child to copy. A childless flag
        // would go on polling without a snapshot.
        f->setParent(game.workspace());
        return f;
    }
    std::shared_ptr<test::TestPlayer> player(bool neutral, int color) {
        auto p = make<test::TestPlayer>();
        p->neutral = neutral;
        p->teamColor = BrickColor(color);
        return p;
    }
    // A character of a player, returning its touching part.
    std::shared_ptr<PartInstance> characterOf(const std::shared_ptr<test::TestPlayer>& p) {
        auto model = make<ModelInstance>();
        auto part = test::partAt(V3D::Vector3(60.0f, 10.0f, 0.0f), model.get());
        make<test::TestHumanoid>()->setParent(model.get());
        model->setParent(game.workspace());
        // These links join a touching part to a team: the part's model is the player's character,
        // and the player sits under Players.
        p->character = model;
        p->setParent(game->getService("Players").get());
        return part;
    }

    test::OpenDataModel game;
    RunService* run = nullptr;
};

TEST_F(FlagTest, PickUpAnswers) {
    auto f = make<Flag>();
    f->setTeamColor(BrickColor(21));
    // The flag is of colour 21. Being neutral refuses a player whatever the colour, and so does
    // sharing the flag's colour; only the non-neutral player of colour 23 passes.
    const struct {
        bool neutral;
        int color;
        bool allowed;
    } cases[] = {{true, 23, false}, {true, 21, false}, {false, 21, false}, {false, 23, true}};
    for (const auto& c : cases)
        EXPECT_EQ(f->canBePickedUpBy(player(c.neutral, c.color).get()), c.allowed) << c.neutral << " " << c.color;
    EXPECT_FALSE(f->canUnequip());
}

TEST_F(FlagTest, RemovedWhileRunningComesBackAsItsSnapshot) {
    auto stand = standAt(V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto f = flagWithHandle(21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    // Two seconds are enough for the polling to fall due and take the snapshot, which must exist
    // before the removal.
    wait(2.0);
    ASSERT_NE(f->getSnapshot(), nullptr);
    run->setRunState(RS_RUNNING);
    f->setParent(nullptr);
    // The snapshot itself joins the workspace and takes the stand, not a further copy of it. The
    // test still holds the removed flag, so it can be asked for it.
    Instance* copy = f->getSnapshot().get();
    EXPECT_EQ(copy->getParent(), game.workspace());
    EXPECT_EQ(stand->getFlag(), copy);
}

TEST_F(FlagTest, RemovedWhileStoppedOrTooEarlyDoesNotComeBack) {
    auto stand = standAt(V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto early = flagWithHandle(21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    run->setRunState(RS_RUNNING);
    early->setParent(nullptr);  // no snapshot yet
    EXPECT_EQ(stand->getFlag(), nullptr);
    run->setRunState(RS_STOPPED);
    auto stopped = flagWithHandle(21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    // This flag does get time for a snapshot, so the stopped state alone keeps it from coming
    // back.
    wait(2.0);
    stopped->setParent(nullptr);
    EXPECT_EQ(stand->getFlag(), nullptr);
    EXPECT_EQ(game.workspace()->findFirstChildByName("Flag"), nullptr);
}

TEST_F(FlagTest, OwnTeamReturnsADroppedFlagToAFreeStand) {
    auto stand = standAt(V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto f = flagWithHandle(21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    auto* handle = static_cast<PartInstance*>(f->findFirstChildByName("Handle"));
    auto enemy = player(false, 23);
    // The enemy goes first, while the stand is free, so an empty stand afterwards shows that the
    // touch was refused and not that there was no room.
    handle->fireTouched(characterOf(enemy).get());
    EXPECT_EQ(stand->getFlag(), nullptr);
    auto own = player(false, 21);
    handle->fireTouched(characterOf(own).get());
    EXPECT_EQ(stand->getFlag(), f.get());
}

// A flag with no children polls for its snapshot while in the game; once it
// leaves, the polling ends and the timer no longer holds it.
TEST_F(FlagTest, ChildlessFlagStopsPollingAfterItLeaves) {
    auto f = make<Flag>();
    f->setParent(game.workspace());
    auto* timer = game->find<TimerService>();
    ASSERT_NE(timer, nullptr);
    // Each due poll enters exactly one successor: a count of 0 would mean polling had stopped, 2
    // that entries pile up.
    for (int i = 0; i < 3; ++i) {
        wait(2.0);
        EXPECT_EQ(timer->pendingCount(), 1u) << i;
    }
    std::weak_ptr<Flag> weak = f;
    f->setParent(nullptr);
    f.reset();
    // The entry still pending must not own the flag, or the flag would live on here. The next
    // heartbeat uses that entry up without a successor.
    EXPECT_TRUE(weak.expired());
    wait(2.0);
    EXPECT_EQ(timer->pendingCount(), 0u);
}

TEST_F(FlagTest, FlagWithChildrenTakesOneSnapshot) {
    auto f = flagWithHandle(21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    auto* timer = game->find<TimerService>();
    wait(2.0);
    const std::shared_ptr<Instance> first = f->getSnapshot();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->findFirstChildByName("Handle"), nullptr);
    // Nothing is pending once the snapshot is taken, so the polling has ended.
    EXPECT_EQ(timer->pendingCount(), 0u);
}

}  // namespace
}  // namespace VNT
