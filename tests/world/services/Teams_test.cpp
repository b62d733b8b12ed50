#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include "core/reflection/FunctionDescriptor.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Counts property changes of every kind without looking at which property changed, so one count
// covers several setters.
struct ChangeCount : Listener<Instance, PropertyChanged> {
    void onEvent(Instance*, const PropertyChanged&) override { ++count; }
    int count = 0;
};

TEST(Team, NewTeamAndItsSetters) {
    auto team = make<Team>();
    EXPECT_EQ("Team", team->getName());
    EXPECT_EQ(0, team->getScore());
    EXPECT_EQ(1, team->getTeamColor().number());
    EXPECT_TRUE(team->getAutoAssignable());
    EXPECT_TRUE(team->autoColorCharacters);
    ChangeCount changes;
    team->addListener(&changes);
    // These three calls repeat the values a new team already has, and a setter that changes
    // nothing must not raise an event.
    team->setScore(0);
    team->setTeamColor(BrickColor(1));
    team->setAutoAssignable(true);
    EXPECT_EQ(0, changes.count);
    team->setScore(5);
    EXPECT_EQ(1, changes.count);
    // The listener is a local declared after the team and so is destroyed before it; it has to be
    // detached first.
    team->removeListener(&changes);
}

TEST(Team, LivesOnlyUnderTheTeamsService) {
    OpenDataModel game;
    auto team = make<Team>();
    auto teams = make<Teams>();
    EXPECT_FALSE(team->canSetParent(game.workspace()));
    EXPECT_TRUE(team->canSetParent(teams.get()));
    auto anything = make<Instance>();
    // The restriction is one-sided: a team takes a plain instance as a child, while the Teams
    // service refuses it.
    EXPECT_TRUE(team->canAddChild(anything.get()));
    EXPECT_FALSE(teams->canAddChild(anything.get()));
}

TEST(Teams, ListsAndLooksUpTeamsByColour) {
    auto teams = make<Teams>();
    EXPECT_EQ("Teams", teams->getName());
    // Kept across the additions below to show that the list is a snapshot: adding a team must not
    // alter a list already handed out.
    std::shared_ptr<const Instances> before = teams->getTeams();
    EXPECT_TRUE(before->empty());
    auto a = make<Team>();
    a->setTeamColor(BrickColor(21));
    a->setParent(teams.get());
    auto b = make<Team>();
    b->setTeamColor(BrickColor(21));
    b->setParent(teams.get());
    EXPECT_TRUE(before->empty()) << "a list handed out keeps its contents";
    EXPECT_EQ(2u, teams->getTeams()->size());
    // Two teams share colour 21, and the one added first is found.
    EXPECT_EQ(a.get(), teams->getTeamFromTeamColor(BrickColor(21)));
    EXPECT_TRUE(teams->isTeamColorTaken(BrickColor(21)));
    EXPECT_FALSE(teams->isTeamColorTaken(BrickColor(23)));
    a->setParent(nullptr);
    EXPECT_EQ((Instances{b}), *teams->getTeams());

    // Answers false for every index, so the function is called as if without arguments.
    struct NoArguments : Reflection::FunctionDescriptor::Arguments {
        bool getArgument(int, Reflection::Value&) override { return false; }
    } none;
    (*Teams::classDescriptor().functions.findDescriptor("RebalanceTeams"))->call(teams.get(), none);
    // With a single team and no players, rebalancing must leave the list of teams alone.
    EXPECT_EQ((Instances{b}), *teams->getTeams());
}

// Assignment picks the auto-assignable team with the fewest players and, on a tie, the one added
// earlier. It sets the player's colour and clears the neutral flag. The order in which teams are
// added here therefore decides the expected results.
TEST(Teams, NewPlayersJoinTheEmptiestAutoAssignableTeam) {
    OpenDataModel game;
    auto players = make<TestPlayers>();
    players->setParent(game.get());
    Teams* teams = game->ServiceProvider::create<Teams>();
    auto addTeam = [&](int colour, bool auto_) {
        auto team = make<Team>();
        team->setTeamColor(BrickColor(colour));
        team->setAutoAssignable(auto_);
        team->setParent(teams);
        return team;
    };
    // Sets colour and neutral before parenting, so the player is complete when it arrives under
    // the players.
    auto addPlayer = [&](int colour, bool neutral) {
        auto player = make<TestPlayer>();
        player->teamColor = BrickColor(colour);
        player->neutral = neutral;
        player->setParent(players.get());
        return player;
    };
    // Colour 194 matches none of the teams added below, so a colour seen later must come from the
    // assignment.
    auto newcomer = addPlayer(194, true);
    teams->assignToTeam(newcomer.get());
    EXPECT_TRUE(newcomer->neutral) << "no teams: the player stays as it was";

    // Added first and empty, so it would win the tie if teams that are not auto-assignable were
    // considered.
    addTeam(21, false);
    auto blue = addTeam(23, true);
    auto green = addTeam(37, true);
    teams->assignToTeam(newcomer.get());
    EXPECT_FALSE(newcomer->neutral);
    EXPECT_EQ(blue->getTeamColor(), newcomer->teamColor) << "equal counts: the earlier team";
    auto next = addPlayer(194, true);
    teams->assignToTeam(next.get());
    // Blue now has one player and green none, so the tie is gone and green is chosen.
    EXPECT_EQ(green->getTeamColor(), next->teamColor);

    EXPECT_EQ(1, teams->countPlayersOfTeamColor(BrickColor(23)));
    EXPECT_TRUE(teams->hasNonNeutralPlayer());
    EXPECT_EQ(blue.get(), teams->getTeamFromPlayer(newcomer.get()));
    // Wears blue's colour but is neutral, so the colour alone must not place it on the team.
    auto neutral = addPlayer(23, true);
    EXPECT_EQ(nullptr, teams->getTeamFromPlayer(neutral.get()));

    auto character = make<ModelInstance>();
    auto humanoid = make<TestHumanoid>();
    humanoid->setParent(character.get());
    // Links the humanoid to a player: its parent model is the character of newcomer, whose team
    // colour is 23.
    newcomer->character = character;
    EXPECT_EQ(BrickColor(23).color3(), teams->getTeamColorOfHumanoid(humanoid.get()));
    // A humanoid that belongs to no player's character gets white.
    EXPECT_EQ(V3D::Color3(1, 1, 1), teams->getTeamColorOfHumanoid(make<TestHumanoid>().get()));
}

}  // namespace
