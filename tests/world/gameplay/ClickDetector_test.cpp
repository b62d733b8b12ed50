/*
 * Checks how a click finds its detector and when "MouseClick" is raised. The static tryClick
 * starts at the clicked part and goes up through its ancestors until a detector's range exceeds
 * the distance. The click and setFrontendMouseClick calls instead act on one detector and its
 * replicated toggle. Tests get their detectors from the fixture, attach a counter with watch, act,
 * and then compare the count.
 */
#include "world/gameplay/ClickDetector.h"

#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

using test::make;

class ClickTest : public ::testing::Test {
protected:
    // Counts the detector's "MouseClick".
    int* watch(ClickDetector* detector) {
        // Each counter has its own allocation, so the pointer held by the slot and by the test
        // stays valid when the vector grows.
        counters.push_back(std::make_unique<int>(0));
        int* n = counters.back().get();
        connections.push_back(ClickDetector::mouseClickSignal().connect(detector, [n] { ++*n; }));
        return n;
    }
    std::shared_ptr<ClickDetector> detectorIn(Instance* parent, float distance = 32.0f) {
        auto d = make<ClickDetector>();
        d->setMaxActivationDistance(distance);
        d->setParent(parent);
        return d;
    }

    test::OpenDataModel game;
    std::vector<std::unique_ptr<int>> counters;
    // Members are destroyed in reverse order, so the connections go before the counters their
    // slots write to.
    std::vector<Reflection::Connection> connections;
};

TEST_F(ClickTest, DistanceMustBeLessThanTheMaximum) {
    auto part = test::partAt(V3D::Vector3(), game.workspace());
    auto detector = detectorIn(part.get());
    int* clicks = watch(detector.get());
    // The default range is 32 and the comparison is strict: exactly 32 is refused and 31.9 is
    // accepted. The running count goes 0, 1, 2, 2.
    const struct {
        float distance;
        bool accepted;
    } cases[] = {{32.0f, false}, {31.9f, true}, {0.0f, true}, {100.0f, false}};
    int expected = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(ClickDetector::tryClick(part.get(), c.distance, true), c.accepted) << c.distance;
        expected += c.accepted ? 1 : 0;
        EXPECT_EQ(*clicks, expected) << c.distance;
    }
}

TEST_F(ClickTest, SearchGoesUpToAWiderDetector) {
    auto outer = make<ModelInstance>();
    outer->setParent(game.workspace());
    auto inner = make<ModelInstance>();
    inner->setParent(outer.get());
    auto part = test::partAt(V3D::Vector3(), inner.get());
    auto near = detectorIn(inner.get(), 10.0f);
    auto far = detectorIn(outer.get(), 100.0f);
    int* nearClicks = watch(near.get());
    int* farClicks = watch(far.get());
    // 50 is beyond the inner detector's 10, so the search goes on to the outer one with 100. The
    // inner counter stays at 0, since a detector that is passed over raises nothing.
    EXPECT_TRUE(ClickDetector::tryClick(part.get(), 50.0f, true));
    EXPECT_EQ(*nearClicks, 0);
    EXPECT_EQ(*farClicks, 1);
    // 5 fits both ranges, and the nearer ancestor takes the click.
    EXPECT_TRUE(ClickDetector::tryClick(part.get(), 5.0f, true));
    EXPECT_EQ(*nearClicks, 1);
    // Hovering asks without clicking.
    EXPECT_TRUE(ClickDetector::tryClick(part.get(), 5.0f, false));
    EXPECT_EQ(*nearClicks, 1);
    EXPECT_FALSE(ClickDetector::tryClick(nullptr, 0.0f, true));
}

TEST_F(ClickTest, DetectorsGoOnlyUnderPartsAndModels) {
    auto detector = make<ClickDetector>();
    auto part = make<PartInstance>();
    auto model = make<ModelInstance>();
    EXPECT_TRUE(detector->canSetParent(part.get()));
    EXPECT_TRUE(detector->canSetParent(model.get()));
    EXPECT_FALSE(detector->canSetParent(game.get()));
    EXPECT_FALSE(detector->canSetParent(detector.get()));
}

TEST_F(ClickTest, DetectorDirectlyInTheWorkspaceNeverReceivesClicks) {
    auto part = test::partAt(V3D::Vector3(), game.workspace());
    auto detector = detectorIn(game.workspace());
    // Makes sure the parent was really set, so that the miss below comes from the search in
    // tryClick and not from a detector left without a parent.
    ASSERT_EQ(detector->getParent(), game.workspace());
    int* clicks = watch(detector.get());
    EXPECT_FALSE(ClickDetector::tryClick(part.get(), 1.0f, true));
    EXPECT_EQ(*clicks, 0);
}

TEST_F(ClickTest, EveryClickFlipsTheReplicatedToggle) {
    auto part = test::partAt(V3D::Vector3(), game.workspace());
    auto detector = detectorIn(part.get());
    // The toggle's value has no meaning of its own; the change is what tells of a click. Two
    // clicks therefore bring back the starting value.
    const bool before = detector->getFrontendMouseClick();
    detector->click(1.0f);
    EXPECT_NE(detector->getFrontendMouseClick(), before);
    detector->click(1.0f);
    EXPECT_EQ(detector->getFrontendMouseClick(), before);
}

TEST_F(ClickTest, OnAClientTheClickOnlyReplicates) {
    // Having this service makes the data model a client. The click then flips the toggle but does
    // not raise the signal locally.
    game->getService("NetworkClient");
    auto part = test::partAt(V3D::Vector3(), game.workspace());
    auto detector = detectorIn(part.get());
    int* clicks = watch(detector.get());
    detector->click(1.0f);
    EXPECT_EQ(*clicks, 0);
    EXPECT_TRUE(detector->getFrontendMouseClick());
}

TEST_F(ClickTest, ServerScriptSettingTheToggleRaisesTheClick) {
    auto part = test::partAt(V3D::Vector3(), game.workspace());
    auto detector = detectorIn(part.get());
    int* clicks = watch(detector.get());
    // Both directions count: false to true and true to false raise one click each, two in all.
    detector->setFrontendMouseClick(true);
    detector->setFrontendMouseClick(false);
    EXPECT_EQ(*clicks, 2);
    EXPECT_FALSE(detector->getFrontendMouseClick());
    // A detector without a parent takes the write but raises nothing.
    auto loose = make<ClickDetector>();
    int* looseClicks = watch(loose.get());
    loose->setFrontendMouseClick(true);
    EXPECT_EQ(*looseClicks, 0);
}

// A click replicated from a peer counts only when a player's head is near
// the clicked object.
TEST_F(ClickTest, ReplicatedClickNeedsAPlayerWithinReach) {
    auto part = test::partAt(V3D::Vector3(), game.workspace());
    auto detector = detectorIn(part.get(), 10.0f);
    int* clicks = watch(detector.get());
    auto character = make<ModelInstance>();
    auto head = test::partAt(V3D::Vector3(0.0f, 0.0f, 40.0f), character.get());
    head->setName("Head");
    character->setParent(game.workspace());
    auto player = make<test::TestPlayer>();
    player->character = character;
    player->setParent(game->getService("Players").get());
    {
        // Until the end of this block the writes run under identity 6, which makes the detector
        // treat them as replicated and look for a player in range.
        Security::Impersonator replication(6);
        detector->setFrontendMouseClick(true);
        EXPECT_EQ(*clicks, 0);
        // The range is 10 and the part is at the origin. At 40 away the head was too far; at 8 it
        // is close enough, so only the second write counts.
        head->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0.0f, 0.0f, 8.0f)));
        detector->setFrontendMouseClick(false);
        EXPECT_EQ(*clicks, 1);
    }
}

}  // namespace
}  // namespace VNT
