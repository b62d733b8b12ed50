#include "gui/hud/ScoreHud.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/chat/NameColor.h"
#include "world/RecordingAdorn.h"
#include "world/parts/ModelInstance.h"
#include "world/values/Value.h"

#include <gtest/gtest.h>

namespace score_hud_test {

using namespace VNT;
using namespace VNT::test;

namespace {

struct ViewAdorn : RecordingAdorn {
    V3D::Rect2D getViewport() const override { return V3D::Rect2D(0, 0, 1024, 768); }
};

struct ScoreGame : HudGame {
    ScoreGame() : HudGame(false) {
        board = make<ScoreHud>(game.get());
        board->setParent(game->getGuiRoot());
    }
    // A "leaderstats" folder with whole-number statistics, and optionally
    // one of another kind.
    static void stats(Instance& player, const std::vector<std::pair<std::string, int>>& values,
                      const char* otherKind = nullptr) {
        auto folder = make<ModelInstance>();
        folder->setName("leaderstats");
        for (const auto& v : values) {
            auto value = make<IntValue>();
            value->setName(v.first);
            value->setValue(v.second);
            value->setParent(folder.get());
        }
        if (otherKind) {
            auto other = make<BoolValue>();
            other->setName(otherKind);
            other->setParent(folder.get());
        }
        folder->setParent(&player);
    }
    std::shared_ptr<ScoreHud> board;
};

}  // namespace

TEST(ScoreHud, TheModeFollowsStatisticsAndTeams) {
    ScoreGame score;
    EXPECT_EQ(0, score.board->boardMode());
    auto a = score.addPlayer("A");
    EXPECT_EQ(0, score.board->boardMode());
    ScoreGame::stats(*a, {{"Kills", 1}});
    EXPECT_EQ(1, score.board->boardMode());
    score.addTeam("Red", 21);
    HudGame::join(*a, 21);
    EXPECT_EQ(2, score.board->boardMode());
    a->findFirstChildByName("leaderstats")->setParent(nullptr);
    EXPECT_EQ(3, score.board->boardMode());
    EXPECT_EQ(0, make<ScoreHud>(nullptr)->boardMode());
}

TEST(ScoreHud, TheLastPlayerDecidesTheColumns) {
    struct Case {
        const char* name;
        bool firstHasStats, secondHasStats;
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {"none", false, false, {"Player List"}, {{"First"}, {"Second"}}},
        {"first only", true, false, {"Player List"}, {{"First"}, {"Second"}}},
        {"second only", false, true, {"Player", "Kills", "Flag"}, {{"First", "", ""}, {"Second", "3", ""}}},
        {"both", true, true, {"Player", "Kills", "Flag"}, {{"First", "7", ""}, {"Second", "3", ""}}},
    };
    for (const Case& c : cases) {
        ScoreGame score;
        auto first = score.addPlayer("First");
        auto second = score.addPlayer("Second");
        if (c.firstHasStats)
            ScoreGame::stats(*first, {{"Kills", 7}}, "Flag");
        if (c.secondHasStats)
            ScoreGame::stats(*second, {{"Kills", 3}}, "Flag");
        const ScoreHud::TextGrid grid = score.board->buildGrid();
        EXPECT_EQ(c.header, grid.header) << c.name;
        EXPECT_EQ(c.rows, grid.rows) << c.name;
    }
}

TEST(ScoreHud, PlainBoardLayout) {
    ScoreGame score;
    auto longName = score.addPlayer("ABCDEFGHIJKLMNOPQRST");
    ViewAdorn adorn;
    score.board->render2d(&adorn);
    const float f = 14.0f;
    EXPECT_EQ(V3D::Vector2(0.33f * 1024.0f / 2.0f, f * 3.5f), score.board->getSize());
    ASSERT_EQ(1u, adorn.rects.size());
    EXPECT_EQ(V3D::Color4(0.6f, 0.6f, 0.6f, 0.6f), adorn.rectColors[0]);
    EXPECT_EQ((std::vector<std::string>{"Player List", "ABCDEFGHIJKLMNOP"}), adorn.texts);
    EXPECT_EQ(V3D::Vector2(0.0f, 2.0f * f), adorn.textPositions[1]);
    const V3D::Color3 c = nameColor("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(V3D::Color4(c.r, c.g, c.b, 1.0f), adorn.textColors[1]);

    ScoreGame::stats(*longName, {{"Kills", 4}, {"Deaths", 2}});
    ViewAdorn wide;
    score.board->render2d(&wide);
    const float w = 0.33f * 1024.0f;
    EXPECT_FLOAT_EQ(w, score.board->getSize().x);
    // Column 0 at the left, the others share the right half.
    ASSERT_EQ(6u, wide.texts.size());
    EXPECT_FLOAT_EQ(0.0f, wide.textPositions[0].x);
    EXPECT_FLOAT_EQ(w / 2.0f, wide.textPositions[1].x);
    EXPECT_FLOAT_EQ(w / 2.0f + w / 2.0f / 3.0f, wide.textPositions[2].x);
    EXPECT_EQ((std::vector<std::string>{"Player", "Kills", "Deaths", "ABCDEFGHIJKLMNOP", "4", "2"}), wide.texts);
}

TEST(ScoreHud, NothingWithoutPlayers) {
    ScoreGame score;
    ViewAdorn adorn;
    score.board->render2d(&adorn);
    EXPECT_TRUE(adorn.rects.empty() && adorn.texts.empty());
}

TEST(ScoreHud, TeamBoardGroupsPlayersWithTotals) {
    ScoreGame score;
    auto red = score.addTeam("Red", 21);
    auto empty = score.addTeam("Empty", 23);
    auto a = score.addPlayer("ABCDEFGHIJKLMNOPQRST");
    auto b = score.addPlayer("B");
    auto loner = score.addPlayer("Loner");
    HudGame::join(*a, 21);
    HudGame::join(*b, 21);
    loner->setNeutral(true);
    ScoreGame::stats(*a, {{"Kills", 4}}, "Flag");
    ScoreGame::stats(*b, {{"Kills", 5}, {"Deaths", 1}});
    ViewAdorn adorn;
    score.board->render2d(&adorn);
    const float f = 14.0f;
    EXPECT_EQ(V3D::Vector2(320.0f, f * (3.0f + 3.0f * 2.0f + 3.0f)), score.board->getSize());
    EXPECT_EQ((std::vector<std::string>{"Team", "Kills", "Deaths",                        //
                                        "Red", "9", "1",                                  //
                                        "ABCDEFGHIJKLMNOPQRST", "4", "0", "B", "5", "1",  //
                                        "Empty", "0", "0"}),
              adorn.texts);
    ASSERT_EQ(2u, adorn.lines.size()) << "a line under each team, the empty one too";
    EXPECT_EQ(V3D::Vector2(2.0f, 2.0f * f + 7.0f), adorn.lines[0].from);
    const V3D::Color3 rc = BrickColor(21).color3();
    EXPECT_EQ(V3D::Color4(rc.r, rc.g, rc.b, 1.0f), adorn.textColors[3]);
    EXPECT_EQ(V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f), adorn.textOutlines[3]);
    EXPECT_FLOAT_EQ(5.0f, adorn.textPositions[6].x) << "player names are indented";
    // The empty team's row comes after the two players and a gap.
    EXPECT_FLOAT_EQ(f * (1 + 2 + 2 + 1), adorn.textPositions[12].y);
}

TEST(ScoreHud, TeamsWithoutStatisticsShowOnlyNames) {
    ScoreGame score;
    score.addTeam("Red", 21);
    auto a = score.addPlayer("A");
    HudGame::join(*a, 21);
    ViewAdorn adorn;
    score.board->render2d(&adorn);
    EXPECT_EQ(V3D::Vector2(240.0f, 14.0f * (1.0f + 3.0f + 2.0f)), score.board->getSize());
    EXPECT_EQ((std::vector<std::string>{"Red", "A"}), adorn.texts);
}

}  // namespace score_hud_test
