/*
 * Checks how flag stands hold, capture and return flags, and how FlagStandService tracks the
 * stands of a data model. Tests put stands into the workspace first, since they expect to find the
 * service afterwards without creating it themselves. They then act through placeFlag or
 * fireTouched and compare the stand's own getFlag with what the service's searches return. Team
 * colours are plain numbers here, and equal numbers mean the same team.
 */
#include "world/gameplay/FlagStand.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "platform/win/CRuntime.h"
#include "world/gameplay/FlagStandService.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace VNT {
namespace {

using test::make;

const char sStandInFlag[] = "Flag";

// A flag as the stands see it (the flags themselves are tools of the
// characters' library): an instance of class "Flag" with a reflected
// "TeamColor" that holds its handle.
class StandInFlag : public DescribedNonCreatable<StandInFlag, Instance, sStandInFlag> {
public:
    // The fixture's constructor runs for each test, but the property belongs to the class and
    // lasts for the whole program, so it must be registered just once.
    static void registerOnce() {
        static std::once_flag once;
        std::call_once(once, [] {
            Reflection::property<StandInFlag>("TeamColor", "Data", &StandInFlag::teamColor,
                                              Reflection::PropertyFlags::Standard);
        });
    }
    StandInFlag() : DescribedNonCreatable("Flag") {}

    // Accepts any child and any parent, so that the flag can take a handle and move between a
    // character and the workspace.
    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override { return true; }

    BrickColor teamColor;
};

class FlagStandTest : public ::testing::Test {
protected:
    FlagStandTest() { StandInFlag::registerOnce(); }

    std::shared_ptr<FlagStand> standAt(const V3D::Vector3& at, int color) {
        auto stand = make<FlagStand>();
        // Half the plate's height plus half the handle's gives that distance: 0.4 / 2 + 0.6 / 2 =
        // 0.5. Changing either size changes the expected height in the capture test.
        stand->setSize(V3D::Vector3(4.0f, 0.4f, 4.0f));  // a plate: the handle rests 0.5 above its centre
        stand->setCoordinateFrame(V3D::CoordinateFrame(at));
        stand->setTeamColor(BrickColor(color));
        stand->setAnchored(true);
        stand->setParent(game.workspace());
        return stand;
    }
    std::shared_ptr<StandInFlag> flag(int color, Instance* parent) {
        auto f = make<StandInFlag>();
        f->teamColor = BrickColor(color);
        // The handle starts far from the stands, so a later position on one shows that it was
        // really moved there.
        auto handle = test::partAt(V3D::Vector3(0.0f, 30.0f, 60.0f), f.get(), V3D::Vector3(1.0f, 0.6f, 1.0f));
        handle->setName("Handle");
        f->setParent(parent);
        return f;
    }
    // A character with a player of the colour; returns the touching part.
    std::shared_ptr<PartInstance> carrier(int color, std::shared_ptr<ModelInstance>& model,
                                          std::shared_ptr<test::TestPlayer>& player) {
        // Model and player come back through the references so that the caller owns them for as
        // long as the test needs them. The player is tied to the model through its character field
        // and enters Players last, when its colour is already set.
        model = make<ModelInstance>();
        auto part = test::partAt(V3D::Vector3(60.0f, 10.0f, 0.0f), model.get());
        make<test::TestHumanoid>()->setParent(model.get());
        model->setParent(game.workspace());
        player = make<test::TestPlayer>();
        player->neutral = false;
        player->teamColor = BrickColor(color);
        player->character = model;
        player->setParent(game->getService("Players").get());
        return part;
    }
    // Gives null when there is no child named "Handle". The cast is unchecked, so that child has
    // to be a part, as the one made by flag is.
    static PartInstance* handleOf(Instance* f) { return static_cast<PartInstance*>(f->findFirstChildByName("Handle")); }

    test::OpenDataModel game;
};

TEST_F(FlagStandTest, CaptureRaisesTheSignalAndReturnsTheFlagToAFreeStand) {
    // Three colours for three roles: 21 is the flag's home, 23 the carrier's own stand, and 24
    // belongs to neither.
    auto red = standAt(V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto blue = standAt(V3D::Vector3(30.0f, 0.2f, 0.0f), 23);
    auto other = standAt(V3D::Vector3(0.0f, 0.2f, 30.0f), 24);
    std::shared_ptr<ModelInstance> model;
    std::shared_ptr<test::TestPlayer> player;
    auto touching = carrier(23, model, player);
    auto carried = flag(21, model.get());

    std::vector<Instance*> captured;
    Reflection::Connection c = FlagStand::flagCapturedSignal().connect(
        blue.get(), [&](std::shared_ptr<Instance> p) { captured.push_back(p.get()); });

    other->fireTouched(touching.get());  // not the player's colour
    EXPECT_EQ(carried->getParent(), model.get());

    // The touching part leads to its model and from there to the player, whose colour 23 matches
    // this stand. The carried flag is of colour 21, so this is a capture, and the flag goes back
    // to the free stand of its own colour.
    blue->fireTouched(touching.get());
    EXPECT_EQ(captured, std::vector<Instance*>{player.get()});
    // The returned flag is a child of the workspace and not of the stand, which knows it only
    // through getFlag.
    EXPECT_EQ(carried->getParent(), game.workspace());
    EXPECT_EQ(red->getFlag(), carried.get());
    const V3D::Vector3 at = handleOf(carried.get())->getPosition();
    EXPECT_NEAR(at.x, -30.0f, 1e-3f);
    EXPECT_NEAR(at.z, 0.0f, 1e-3f);
    // The stand's centre is at 0.2, and 0.2 + 0.5 = 0.7.
    EXPECT_NEAR(at.y, 0.7f, 1e-3f);  // 0.5 above the stand's centre, resting on it
    ASSERT_NE(game->find<FlagStandService>(), nullptr);
    EXPECT_EQ(game->find<FlagStandService>()->findStandHolding(carried.get()), red.get());
}

TEST_F(FlagStandTest, StandHoldingAFlagIsNeverChosenAndIgnoresPlacing) {
    auto first = standAt(V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto second = standAt(V3D::Vector3(30.0f, 0.2f, 0.0f), 21);
    auto a = flag(21, game.workspace());
    first->placeFlag(a.get());
    ASSERT_EQ(first->getFlag(), a.get());
    auto b = flag(21, game.workspace());
    // Placing a second flag is ignored without an error: the stand keeps a, and b stays without a
    // stand.
    first->placeFlag(b.get());
    EXPECT_EQ(first->getFlag(), a.get());
    auto* service = game->find<FlagStandService>();
    // The choice among free stands is random, so one right answer could be luck. Twenty in a row
    // show that the occupied stand is not a candidate.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(service->findFreeStand(b.get()), second.get());
    second->placeFlag(b.get());
    // Both stands of this colour are now taken, so the search gives null.
    EXPECT_EQ(service->findFreeStand(b.get()), nullptr);
}

TEST_F(FlagStandTest, FreeStandIsChosenUniformly) {
    auto first = standAt(V3D::Vector3(-30.0f, 0.2f, 0.0f), 21);
    auto second = standAt(V3D::Vector3(30.0f, 0.2f, 0.0f), 21);
    auto f = flag(21, game.workspace());
    // A fixed seed makes the draws repeatable. With two equal stands 400 draws give about 200 each
    // with a standard deviation of 10, so the bounds of 150 and 250 lie five deviations out.
    win::crt_srand(11);
    int firsts = 0;
    for (int i = 0; i < 400; ++i)
        if (game->find<FlagStandService>()->findFreeStand(f.get()) == first.get())
            ++firsts;
    EXPECT_GT(firsts, 150);
    EXPECT_LT(firsts, 250);
}

TEST_F(FlagStandTest, ListNeverKeepsStandsOfAnotherDataModel) {
    auto stand = standAt(V3D::Vector3(), 21);
    test::OpenDataModel other;
    // Moves straight from one data model to the other without a null parent in between, so the
    // stand must leave the old list and join the new one in a single step.
    stand->setParent(other.workspace());
    EXPECT_TRUE(game->find<FlagStandService>()->getFlagStands().empty());
    EXPECT_EQ(other->find<FlagStandService>()->getFlagStands().size(), 1u);
    stand->setParent(nullptr);
    EXPECT_TRUE(other->find<FlagStandService>()->getFlagStands().empty());
}

TEST_F(FlagStandTest, TeamColorAnnouncesEvenWhenUnchangedAndServiceIsNotSaved) {
    auto stand = standAt(V3D::Vector3(), 21);
    int changes = 0;
    struct Count : Listener<Instance, PropertyChanged> {
        int* n;
        // Counts by name, so announcements of other properties do not disturb the result.
        void onEvent(Instance*, const PropertyChanged& e) override {
            if (e.descriptor->name.toString() == "TeamColor")
                ++*n;
        }
    } count;
    count.n = &changes;
    stand->addListener(&count);
    // The stand already has colour 21, yet the write is still announced. A message's text behaves
    // differently and stays silent for an equal value.
    stand->setTeamColor(BrickColor(21));
    EXPECT_EQ(changes, 1);
    stand->removeListener(&count);
    EXPECT_FALSE(game->find<FlagStandService>()->getArchivable());
}

}  // namespace
}  // namespace VNT
