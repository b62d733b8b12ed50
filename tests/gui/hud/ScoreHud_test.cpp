/*
 * Checks the player list in its plain and team forms: which mode it picks, which columns and rows
 * it builds, and where it draws them. ScoreGame supplies a game whose players, teams and
 * "leaderstats" folders are added by each test, and a recording adorn captures the drawn result.
 * Exact positions are tested with one fixed view, while a table of fonts, view sizes and player
 * counts is tested only for texts that collide or leave the board. That table also changes the
 * global GuiScreen size, which has to be put back afterwards.
 */
#include "gui/hud/ScoreHud.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/chat/NameColor.h"
#include "gui/items/GuiScreen.h"
#include "gui/menus/RelativePanel.h"
#include "world/RecordingAdorn.h"
#include "world/parts/ModelInstance.h"
#include "world/values/Value.h"

#include <gtest/gtest.h>

namespace score_hud_test {

using namespace VNT;
using namespace VNT::test;

namespace {

// At this width the font size is 14, so a line of the recording adorn's font is 1.5 x 14 = 21
// pixels tall.
struct ViewAdorn : RecordingAdorn {
    V3D::Rect2D getViewport() const override { return V3D::Rect2D(0, 0, 1024, 768); }
};

// The recording adorn's font draws lines 1.5 x the size tall.
constexpr float drawnLine = 1.5f;

// A font of any proportions on a viewport of any width: each character
// wide x the size, each line tall x the size.
struct FontAdorn : RecordingAdorn {
    FontAdorn(float viewWidth, float wide, float tall) : viewWidth(viewWidth), wide(wide), tall(tall) {}
    // The height is derived from the width at 4:3, so a view 640 wide is 480 high.
    V3D::Rect2D getViewport() const override { return V3D::Rect2D(0, 0, viewWidth, viewWidth * 0.75f); }
    V3D::Vector2 get2dStringBounds(const std::string& text, double size, Spacing) override {
        return V3D::Vector2(wide * static_cast<float>(size) * static_cast<float>(text.size()),
                            tall * static_cast<float>(size));
    }
    float viewWidth, wide, tall;
};

// Every text drawn lies on the board's background, the board on the
// viewport, and no two texts' drawn boxes share a pixel.
void expectApart(FontAdorn& adorn, const std::string& name) {
    // A single rectangle is expected, the background. The check also protects the access to the
    // first rectangle, and on failure it leaves this function alone, not the calling test.
    ASSERT_EQ(1u, adorn.rects.size()) << name;
    const V3D::Rect2D board = adorn.rects[0];
    const V3D::Rect2D view = adorn.getViewport();
    EXPECT_TRUE(board.x0 >= view.x0 && board.y0 >= view.y0 && board.x1 <= view.x1 && board.y1 <= view.y1)
        << name << ": the board leaves the viewport";
    std::vector<V3D::Rect2D> boxes;
    for (std::size_t i = 0; i < adorn.texts.size(); ++i) {
        const V3D::Vector2 p = adorn.textPositions[i];
        // The adorn keeps one text size for the whole recording, so these boxes are right only as
        // long as the board draws all its texts at the same size.
        const V3D::Vector2 b = adorn.get2dStringBounds(adorn.texts[i], adorn.textSize, 0);
        boxes.emplace_back(p.x, p.y, p.x + b.x, p.y + b.y);
        EXPECT_TRUE(p.x >= board.x0 && p.y >= board.y0 && p.x + b.x <= board.x1 && p.y + b.y <= board.y1)
            << name << ": '" << adorn.texts[i] << "' at (" << p.x << ", " << p.y << ") leaves the board";
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const V3D::Rect2D& a = boxes[i];
            const V3D::Rect2D& b = boxes[j];
            // Strict comparisons let neighbouring boxes touch: a row ending at y 21 and the next
            // starting at 21 do not overlap.
            const bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
            EXPECT_FALSE(overlap) << name << ": '" << adorn.texts[i] << "' at (" << a.x0 << ", " << a.y0
                                  << ") overlaps '" << adorn.texts[j] << "' at (" << b.x0 << ", " << b.y0 << ")";
        }
    for (const auto& line : adorn.lines)
        EXPECT_TRUE(line.from.y >= board.y0 && line.from.y <= board.y1) << name << ": a rule off the board";
}

struct ScoreGame : HudGame {
    // The false argument makes a game without a player of its own, so a board lists just the
    // players a test adds. The board hangs either directly under the GUI root, at the top left, or
    // inside a panel at the top right, where its own width decides how far left it starts.
    explicit ScoreGame(bool inHudPanel = false) : HudGame(false) {
        board = make<ScoreHud>(game.get());
        if (!inHudPanel) {
            board->setParent(game->getGuiRoot());
            return;
        }
        // Where the HUD holds it: a column panel at the screen's top right
        // corner, 10 pixels in, that places it by its size.
        RelativePanel::Description d;
        d.xAnchor = 3;
        d.yAnchor = 0;
        d.margin = V3D::Vector2int16(10, 10);
        d.orientation = 1;
        auto panel = make<RelativePanel>(d);
        board->setParent(panel.get());
        panel->setParent(game->getGuiRoot());
    }
    // A "leaderstats" folder with whole-number statistics, and optionally
    // one of another kind.
    static void stats(Instance& player, const std::vector<std::pair<std::string, int>>& values,
                      const char* otherKind = nullptr) {
        // The board recognises statistics by this folder name; the values in it become columns in
        // the order they are added.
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
        // The folder goes to the player last, when all its values are already in it.
        folder->setParent(&player);
    }
    std::shared_ptr<ScoreHud> board;
};

}  // namespace

// The mode is worked out anew on each call: 0 for a plain list, 1 for statistics alone, 2 for
// teams with statistics and 3 for teams alone. One game is taken through all four by adding a
// folder, then a team, and finally removing the folder.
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
    // A board without a game falls back to the plain mode.
    EXPECT_EQ(0, make<ScoreHud>(nullptr)->boardMode());
}

// On the plain board the columns come from the last player added. If only the first player has
// statistics, they are not shown at all; if only the second has them, the first gets empty cells.
// The "Flag" value is not a whole number, so it gets a column but its cells stay blank.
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
    // Lines are as tall as the font draws them: the header, a blank line,
    // the row and half a line.
    const float line = drawnLine * 14.0f;
    // Half of 0.33 x 1024 is 168.96 wide, as there is only the name column, and 3.5 lines of 21
    // are 73.5 high.
    EXPECT_EQ(V3D::Vector2(0.33f * 1024.0f / 2.0f, 3.5f * line), score.board->getSize());
    ASSERT_EQ(1u, adorn.rects.size());
    EXPECT_EQ(V3D::Color4(0.6f, 0.6f, 0.6f, 0.6f), adorn.rectColors[0]);
    // The plain board cuts a name to its first 16 characters, so the 20 letters end at P.
    EXPECT_EQ((std::vector<std::string>{"Player List", "ABCDEFGHIJKLMNOP"}), adorn.texts);
    EXPECT_EQ(V3D::Vector2(0.0f, 2.0f * line), adorn.textPositions[1]);
    // The colour is derived from the full name, not from the shortened one that is drawn.
    const V3D::Color3 c = nameColor("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(V3D::Color4(c.r, c.g, c.b, 1.0f), adorn.textColors[1]);

    // Statistics double the width of the same board on its next drawing, so it is measured anew
    // each time.
    ScoreGame::stats(*longName, {{"Kills", 4}, {"Deaths", 2}});
    ViewAdorn wide;
    score.board->render2d(&wide);
    const float w = 0.33f * 1024.0f;
    EXPECT_FLOAT_EQ(w, score.board->getSize().x);
    // Column 0 at the left, the others share the right half.
    ASSERT_EQ(6u, wide.texts.size());
    EXPECT_FLOAT_EQ(0.0f, wide.textPositions[0].x);
    EXPECT_FLOAT_EQ(w / 2.0f, wide.textPositions[1].x);
    // The right half is divided by the number of all columns, here 3. With w = 337.92 the second
    // column starts at 168.96 and the third 56.32 further on, at 225.28.
    EXPECT_FLOAT_EQ(w / 2.0f + w / 2.0f / 3.0f, wide.textPositions[2].x);
    EXPECT_EQ((std::vector<std::string>{"Player", "Kills", "Deaths", "ABCDEFGHIJKLMNOP", "4", "2"}), wide.texts);
}

// Each case is drawn twice, at the top left and inside the HUD's panel, and goes through
// expectApart() both times. The cases stretch one thing at a time: font height, glyph width, long
// names, large numbers or too many players.
TEST(ScoreHud, TextsNeverOverlapAndStayOnTheScreen) {
    const std::string wide(20, 'W');
    struct Case {
        const char* name;
        float viewWidth;  // the font size is 14 x viewWidth / 1024
        float wide, tall;
        int players;
        std::string namePrefix;
        std::vector<std::pair<std::string, int>> stats;  // every player's
        int teams;                                       // players join them in turn; 0 for the plain board
        // Counts cells, not lines: six players with two statistics give 7 lines of 3 cells, 21.
        // For 60 players on a 640 by 480 view a line is 13.125 tall, so 36 lines fit: the header,
        // a blank one and 34 players, which is 35 x 2 = 70. For 80 players in 3 teams, the header,
        // a team row with 27 players and a second team row with 3 players make 33 x 2 = 66.
        std::size_t texts;                               // drawn: the lines that fit on the screen
    } cases[] = {
        {"two players", 1024, 0.5f, 1.5f, 2, "P", {}, 0, 3},
        {"two players, a small font", 400, 0.5f, 1.5f, 2, "P", {}, 0, 3},
        {"several players with statistics, a large font",
         1920,
         0.5f,
         1.5f,
         6,
         "P",
         {{"Kills", 3}, {"Deaths", 12}},
         0,
         21},
        {"a font taller than 1.5 x its size", 1024, 0.5f, 2.2f, 5, "P", {{"Kills", 3}}, 0, 12},
        {"long names and numbers in wide glyphs",
         1024,
         1.0f,
         1.5f,
         4,
         wide,
         {{"Kills", 2147483647}, {"Deaths", -2147483647}, {"Assists", 1}, {"Score", 1000000}},
         0,
         25},
        {"a statistic's name wider than the screen", 1024, 0.5f, 1.5f, 2, "P", {{std::string(300, 'S'), 1}}, 0, 6},
        {"more players than the screen holds", 640, 0.5f, 1.5f, 60, "P", {{"Kills", 1}}, 0, 70},
        {"teams with statistics", 1024, 0.5f, 1.5f, 5, "P", {{"Kills", 4}}, 2, 16},
        {"teams, names and totals wider than the board", 800, 1.0f, 1.5f, 4, wide, {{"Kills", 2147483647}}, 2, 14},
        {"teams without statistics", 1024, 0.5f, 1.5f, 3, wide, {}, 2, 5},
        {"teams, more players than the screen holds", 1024, 0.5f, 1.5f, 80, "P", {{"Kills", 1}}, 3, 66},
    };
    // The screen size is global, so it is saved here and restored after the loop for the tests
    // that follow. The checks in between do not end this test early, so the restore is reached.
    const V3D::Vector2 screen(GuiScreen::width, GuiScreen::height);
    for (const Case& c : cases)
        for (const bool inHudPanel : {false, true}) {
            const std::string name = std::string(c.name) + (inHudPanel ? ", in the HUD's panel" : ", at the top left");
            ScoreGame score(inHudPanel);
            for (int t = 0; t < c.teams; ++t)
                score.addTeam("Team " + std::to_string(t), 21 + t);
            for (int i = 0; i < c.players; ++i) {
                auto player = score.addPlayer(c.namePrefix + std::to_string(i));
                if (!c.stats.empty())
                    ScoreGame::stats(*player, c.stats);
                // Joins in turn by team colour: with two teams, players 0, 2 and 4 get colour 21
                // and players 1 and 3 get colour 22.
                if (c.teams > 0)
                    HudGame::join(*player, 21 + i % c.teams);
            }
            FontAdorn adorn(c.viewWidth, c.wide, c.tall);
            const V3D::Rect2D view = adorn.getViewport();
            // The GUI screen has to match the adorn's view, because the panel in the top right
            // corner is placed by the screen size while the text is checked against the view.
            GuiScreen::setSize(view.x1 - view.x0, view.y1 - view.y0);
            score.board->render2d(&adorn);
            expectApart(adorn, name);
            // Inside the panel the 10 pixel margin leaves less height, so fewer lines may fit. On
            // the 480 high view, 36 lines take 472.5, which fits from the top edge but not from 10
            // pixels down.
            if (!inHudPanel)
                EXPECT_EQ(c.texts, adorn.texts.size()) << name << ": every line that fits on the board is drawn";
        }
    GuiScreen::setSize(screen.x, screen.y);
}

TEST(ScoreHud, NothingWithoutPlayers) {
    ScoreGame score;
    ViewAdorn adorn;
    score.board->render2d(&adorn);
    EXPECT_TRUE(adorn.rects.empty() && adorn.texts.empty());
}

// Two players share one team, a second team has no members, and a neutral player belongs to none.
// The neutral player is not drawn, whereas the empty team still gets its row and totals of 0.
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
    // The two folders differ on purpose. "Flag" is no whole number and gets no column here, while
    // Deaths, which only B has, gets one and counts as 0 for the other player.
    ScoreGame::stats(*a, {{"Kills", 4}}, "Flag");
    ScoreGame::stats(*b, {{"Kills", 5}, {"Deaths", 1}});
    ViewAdorn adorn;
    score.board->render2d(&adorn);
    const float line = drawnLine * 14.0f;
    EXPECT_EQ(V3D::Vector2(320.0f, (3.0f + 3.0f * 2.0f + 3.0f) * line), score.board->getSize());
    // Red's totals are the sums over its members: Kills 4 + 5 = 9 and Deaths 0 + 1 = 1. Unlike on
    // the plain board, the long name is drawn in full.
    EXPECT_EQ((std::vector<std::string>{"Team", "Kills", "Deaths",                        //
                                        "Red", "9", "1",                                  //
                                        "ABCDEFGHIJKLMNOPQRST", "4", "0", "B", "5", "1",  //
                                        "Empty", "0", "0"}),
              adorn.texts);
    ASSERT_EQ(2u, adorn.lines.size()) << "a line under each team, the empty one too";
    EXPECT_EQ(V3D::Vector2(2.0f, 2.5f * line), adorn.lines[0].from) << "across the line under the team's row";
    const V3D::Color3 rc = BrickColor(21).color3();
    // Text 3 is the team's name, after the three header cells; it is drawn in the team's colour
    // with a black outline.
    EXPECT_EQ(V3D::Color4(rc.r, rc.g, rc.b, 1.0f), adorn.textColors[3]);
    EXPECT_EQ(V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f), adorn.textOutlines[3]);
    EXPECT_FLOAT_EQ(5.0f, adorn.textPositions[6].x) << "player names are indented";
    // The empty team's row comes after the two players and a gap.
    EXPECT_FLOAT_EQ(line * (1 + 2 + 2 + 1), adorn.textPositions[12].y);
}

// With no statistics there are no totals and no header line, so the team's name is the first text.
TEST(ScoreHud, TeamsWithoutStatisticsShowOnlyNames) {
    ScoreGame score;
    score.addTeam("Red", 21);
    auto a = score.addPlayer("A");
    HudGame::join(*a, 21);
    ViewAdorn adorn;
    score.board->render2d(&adorn);
    // Six lines of 21 give a height of 126, and the board is narrower than the 320 it has with
    // statistics on the same view.
    EXPECT_EQ(V3D::Vector2(240.0f, (1.0f + 3.0f + 2.0f) * drawnLine * 14.0f), score.board->getSize());
    EXPECT_EQ((std::vector<std::string>{"Red", "A"}), adorn.texts);
}

}  // namespace score_hud_test
