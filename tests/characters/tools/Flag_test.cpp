/*
 * Checks when a team flag may be picked up, how it returns to its stand and how it is captured, by
 * moving parts between parents, firing touches and reading back who holds the flag. The FlagTest
 * cases run in a bare game whose time is a test clock: wait() advances it and then sends one
 * heartbeat, so snapshots and polling move on only when a test asks. The clock is shared static
 * state, set before each case and cleared after it. The last test uses a full character scene
 * instead, because holding a flag needs an arm and a grip.
 */
#include "characters/tools/Flag.h"

#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "world/gameplay/FlagStand.h"
#include "world/gameplay/FlagStandService.h"
#include "world/gameplay/GameplayClock.h"
#include "world/gameplay/TimerService.h"
#include "world/model/RunService.h"

#include "characters/tools/ToolScene.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

using test::GameplayClock;
using test::make;

// With a height of 0.4, the y of 0.2 that the tests pass puts the underside at y = 0. The parent
// is set last, so the stand enters the game with its colour and place already set.
std::shared_ptr<FlagStand> standAt(Instance* parent, const V3D::Vector3& at, int color) {
    auto stand = make<FlagStand>();
    stand->setSize(V3D::Vector3(4.0f, 0.4f, 4.0f));
    stand->setCoordinateFrame(V3D::CoordinateFrame(at));
    stand->setTeamColor(BrickColor(color));
    stand->setAnchored(true);
    stand->setParent(parent);
    return stand;
}

// The handle is 0.6 high, so a centre at y = 0.3 rests it on y = 0.
std::shared_ptr<Flag> flagWithHandle(Instance* parent, int color, const V3D::Vector3& at) {
    auto f = make<Flag>();
    f->setTeamColor(BrickColor(color));
    // Named before it joins the flag, which watches the touches of the
    // handle it has when a part arrives.
    test::brick("Handle", V3D::Vector3(1.0f, 0.6f, 1.0f), at, f.get());
    f->setParent(parent);
    return f;
}

class FlagTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerStandIns();
        TimerService::setClock(&GameplayClock::read);
        players = make<test::StandInPlayers>();
        players->setParent(game.get());
    }
    // The game is closed while the test clock is still installed; only then is the clock taken
    // away, so it does not leak into other tests.
    void TearDown() override {
        DataModel::close(game, true);
        TimerService::setClock(nullptr);
    }

    Workspace* workspace() const { return game->getWorkspace(); }
    // The clock jumps by the full time, but the heartbeat is told 0.1 s whatever was asked:
    // wait(2.0) is one step two seconds later, not twenty small ones.
    void wait(double seconds) {
        GameplayClock::time() += seconds;
        game->getRunService()->heartbeat(0.1f);
    }
    std::shared_ptr<test::StandInPlayer> player(bool neutral, int color) {
        auto p = make<test::StandInPlayer>();
        p->neutral = neutral;
        p->teamColor = BrickColor(color);
        return p;
    }
    // A character of a player, returning its touching part.
    std::shared_ptr<PartInstance> characterOf(const std::shared_ptr<test::StandInPlayer>& p) {
        // The Humanoid marks the model as a character, and the player's character pointer is what
        // links a touch on the returned torso to a team. Both are in place before the test fires a
        // touch.
        auto model = make<ModelInstance>();
        auto part = test::brick("Torso", V3D::Vector3(2, 2, 1), V3D::Vector3(60.0f, 10.0f, 0.0f), model.get());
        make<Humanoid>()->setParent(model.get());
        model->setParent(workspace());
        p->character = model;
        p->setParent(players.get());
        return part;
    }

    std::shared_ptr<DataModel> game = DataModel::create(false);
    std::shared_ptr<test::StandInPlayers> players;
};

TEST_F(FlagTest, PickUpAnswers) {
    auto f = make<Flag>();
    f->setTeamColor(BrickColor(21));
    // The flag is colour 21. Being neutral refuses the player whatever the colour, so {true, 23}
    // fails although 23 is an enemy colour; only a player who is on a team, and on another one,
    // passes.
    const struct {
        bool neutral;
        int color;
        bool allowed;
    } cases[] = {{true, 23, false}, {true, 21, false}, {false, 21, false}, {false, 23, true}};
    for (const auto& c : cases)
        EXPECT_EQ(f->canBePickedUpBy(player(c.neutral, c.color).get()), c.allowed) << c.neutral << " " << c.color;
    EXPECT_FALSE(f->canUnequip());
    EXPECT_TRUE(make<Tool>()->canUnequip());
}

TEST_F(FlagTest, RemovedWhileRunningComesBackAsItsSnapshot) {
    auto stand = standAt(workspace(), V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto f = flagWithHandle(workspace(), 21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    // Two seconds are enough for the snapshot to be taken. It has to exist before the removal,
    // since it is the object that comes back.
    wait(2.0);
    ASSERT_NE(f->getSnapshot(), nullptr);
    game->getRunService()->setRunState(RS_RUNNING);
    f->setParent(nullptr);
    // The snapshot itself is put into the game, not a further copy of it, so comparing pointers is
    // enough. It lands on the stand of its colour at x = -30, not where the flag lay at x = 20.
    Instance* copy = f->getSnapshot().get();
    EXPECT_EQ(copy->getParent(), workspace());
    EXPECT_EQ(stand->getFlag(), copy);
}

// Coming back needs both a snapshot and a running game. The first half runs without a snapshot;
// the second waits long enough for one but is stopped.
TEST_F(FlagTest, RemovedWhileStoppedOrTooEarlyDoesNotComeBack) {
    auto stand = standAt(workspace(), V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto early = flagWithHandle(workspace(), 21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    game->getRunService()->setRunState(RS_RUNNING);
    early->setParent(nullptr);  // no snapshot yet
    EXPECT_EQ(stand->getFlag(), nullptr);
    game->getRunService()->setRunState(RS_STOPPED);
    auto stopped = flagWithHandle(workspace(), 21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    wait(2.0);
    stopped->setParent(nullptr);
    EXPECT_EQ(stand->getFlag(), nullptr);
    EXPECT_EQ(workspace()->findFirstChildByName("Flag"), nullptr);
}

TEST_F(FlagTest, OwnTeamReturnsADroppedFlagToAFreeStand) {
    auto stand = standAt(workspace(), V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto f = flagWithHandle(workspace(), 21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    PartInstance* handle = f->getHandle();
    // The enemy goes first, while the stand is still free, so the empty stand shows that the touch
    // was turned down and not that there was no room.
    auto enemy = player(false, 23);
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
    f->setParent(workspace());
    auto* timer = game->find<TimerService>();
    ASSERT_NE(timer, nullptr);
    // Each round must leave exactly one entry: none would mean the polling gave up, and more than
    // one that each poll adds to the last.
    for (int i = 0; i < 3; ++i) {
        wait(2.0);
        EXPECT_EQ(timer->pendingCount(), 1u) << i;
    }
    std::weak_ptr<Flag> weak = f;
    f->setParent(nullptr);
    // This drops the test's own reference, so the weak pointer expires only if neither the game
    // nor the timer keeps the flag alive.
    f.reset();
    EXPECT_TRUE(weak.expired());
    wait(2.0);
    EXPECT_EQ(timer->pendingCount(), 0u);
}

TEST_F(FlagTest, FlagWithChildrenTakesOneSnapshot) {
    auto f = flagWithHandle(workspace(), 21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    auto* timer = game->find<TimerService>();
    wait(2.0);
    const std::shared_ptr<Instance> first = f->getSnapshot();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->findFirstChildByName("Handle"), nullptr);
    EXPECT_EQ(timer->pendingCount(), 0u);
}

// Capture the flag as it is played: a red flag resting on its stand is
// picked up by touch by a player of another team only, held in the right
// hand and never let go of; touching a stand of the carrier's colour
// captures it, and it comes back to rest on the red stand.
TEST(FlagAsTool, PickedUpByAnEnemyAndCapturedOnItsStand) {
    test::ToolScene scene;
    auto red = standAt(scene.workspace(), V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto blue = standAt(scene.workspace(), V3D::Vector3(30.0f, 0.2f, 0.0f), 23);
    auto flag = flagWithHandle(scene.workspace(), 21, V3D::Vector3(20.0f, 0.3f, 20.0f));
    red->placeFlag(flag.get());
    ASSERT_EQ(red->getFlag(), flag.get());
    EXPECT_EQ(flag->getBackendToolState(), Tool::InWorkspace);

    const struct {
        bool neutral;
        int color;
    } refused[] = {{true, 23}, {false, 21}};
    // Team and neutrality are plain fields read at the touch, so one scene serves both refusals,
    // as long as neither moves the flag off its stand.
    for (const auto& r : refused) {
        scene.player->neutral = r.neutral;
        scene.player->teamColor = BrickColor(r.color);
        flag->getHandle()->fireTouched(scene.leftLeg());
        EXPECT_EQ(flag->getParent(), scene.workspace()) << r.neutral << " " << r.color;
        EXPECT_EQ(red->getFlag(), flag.get()) << r.neutral << " " << r.color;
    }

    scene.player->neutral = false;
    scene.player->teamColor = BrickColor(23);
    flag->getHandle()->fireTouched(scene.leftLeg());
    ASSERT_EQ(flag->getParent(), scene.character.get());
    EXPECT_EQ(flag->getBackendToolState(), Tool::Equipped);
    EXPECT_NE(scene.rightArm()->findFirstChildByName("RightGrip"), nullptr);
    EXPECT_EQ(red->getFlag(), nullptr);
    // For an ordinary held tool this click means putting it away; a flag answers false to
    // canUnequip and stays in the hand.
    flag->onBackpackClicked();
    EXPECT_EQ(flag->getParent(), scene.character.get());

    std::vector<Instance*> captured;
    // The connection is to the blue stand, the one touched, and the handler writes to a local
    // vector, so it is disconnected before the results are read.
    Reflection::Connection c = FlagStand::flagCapturedSignal().connect(
        blue.get(), [&](std::shared_ptr<Instance> p) { captured.push_back(p.get()); });
    blue->fireTouched(scene.leftLeg());
    c.disconnect();
    // Exactly one capture, reported with the player and not with the character whose leg touched
    // the stand.
    EXPECT_EQ(captured, std::vector<Instance*>{scene.player.get()});
    EXPECT_EQ(flag->getParent(), scene.workspace());
    EXPECT_EQ(flag->getBackendToolState(), Tool::InWorkspace);
    EXPECT_EQ(scene.rightArm()->findFirstChildByName("RightGrip"), nullptr);
    EXPECT_EQ(red->getFlag(), flag.get());
}

}  // namespace
}  // namespace VNT
