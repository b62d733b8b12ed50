// A game as a player meets it, with keys and clicks through the X server
// (its test extension) and a window manager: Escape pauses and, where no
// Run button is offered, says so across the view and resumes; a key tapped
// between two heartbeats still acts; F1 shows the game's own help, as the
// game menu's Help does.
#include "support/ChildProcess.h"
#include "support/PngPixels.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using Process = testing_support::ChildProcess;
using testing_support::ListedWindow;

// The game window's control id in vnthost's frame (its first pane).
constexpr unsigned long kHostGameId = 0xE900;

// Prints "time moves" when the game time goes on after standing (and at
// first), "time stands" once it stood for ten heartbeats: the heartbeat
// comes also while the game is paused.
const char kTimeWatch[] = "local last, still, state = time(), 0, nil "
                          "game:GetService('RunService').Heartbeat:connect(function() "
                          "local t = time() "
                          "if t ~= last then still = 0 "
                          "if state ~= 'moves' then state = 'moves' print('time moves') end "
                          "else still = still + 1 "
                          "if still >= 10 and state ~= 'stands' then state = 'stands' print('time stands') end end "
                          "last = t end)";

// Watches the local player's character: prints "standing for NAME" once
// it has stood still for half a second, then "jumped" when its torso rose
// a stud above where it stood, then "standing for step" and "stepped" when
// it moved a tenth of a stud along the ground.
const char kMoveWatch[] = "delay(0, function() "
                          "local players = game:GetService('Players') "
                          "local function torso() local p = players.LocalPlayer "
                          "local c = p and p.Character return c and c:FindFirstChild('Torso') end "
                          "local t = torso() while not t do wait(0.2) t = torso() end "
                          "for _, move in ipairs({'jump', 'step'}) do "
                          "local rest = t.Position local still = false "
                          "while not still do wait(0.5) still = (t.Position - rest).magnitude < 0.02 "
                          "rest = t.Position end "
                          "print('standing for ' .. move) "
                          "local function moved() local d = t.Position - rest "
                          "if move == 'jump' then return d.y > 1 end return d.x * d.x + d.z * d.z > 0.01 end "
                          "while not moved() do wait() end "
                          "print(move == 'jump' and 'jumped' or 'stepped') end end)";

// The game windows a player meets.
enum class Game { Played, Host, Studio };

const char* gameName(Game g) {
    switch (g) {
    case Game::Played: return "vantor --play";
    case Game::Host: return "vnthost --window";
    case Game::Studio: return "the studio";
    }
    return "";
}

// Rows of the picture that are a dark band across the view (four pixels in
// five near black), and the light pixels (text) in them.
struct Band {
    int rows = 0;
    int light = 0;
};

Band darkBand(const testing_support::PngPixels& p) {
    Band band;
    for (int y = 0; y < p.height; ++y) {
        int dark = 0, light = 0;
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
            const int lo = std::min({px[0], px[1], px[2]}), hi = std::max({px[0], px[1], px[2]});
            dark += hi <= 24;
            light += lo >= 200;
        }
        if (dark * 5 >= p.width * 4) {
            ++band.rows;
            band.light += light;
        }
    }
    return band;
}

class PlayerGame : public testing::Test {
protected:
    PlayerGame() : environment(testing_support::studioProgramEnvironment(home.path)) {
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/two_spawns.vntl", place);
    }

    std::string out() const { return readBytes(home.path + "/out.txt"); }
    std::string err() const { return readBytes(home.path + "/err.txt"); }

    // Starts the game with the script running in it.
    std::unique_ptr<Process> start(Game game, const std::string& script) {
        std::vector<std::string> arguments;
        if (game == Game::Host) {
            arguments = {VNTHOST_PROGRAM, place, "--window", "640x480", "--seconds", "100000", "--diagnostics"};
            if (!script.empty()) {
                std::ofstream(home.path + "/watch.lua") << script;
                arguments.insert(arguments.end(), {"--script", home.path + "/watch.lua"});
            }
        } else {
            arguments = {VANTOR_PROGRAM, place, "--diagnostics"};
            if (game == Game::Played)
                arguments.insert(arguments.begin() + 1, "--play");
            if (!script.empty())
                arguments.insert(arguments.end(), {"-Script", script});
        }
        return std::make_unique<Process>(arguments, environment, home.path + "/out.txt", home.path + "/err.txt");
    }

    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
    }

    // The game window once it shows, else an empty one (id 0).
    ListedWindow gameWindow(Game game) {
        ListedWindow found;
        testing_support::waitUntil([&] {
            for (const ListedWindow& w : testing_support::parseWindowList(vntui({"windows"})))
                if (game == Game::Host ? w.id == kHostGameId : (w.text == "Vantor" && w.id == 1)) {
                    found = w;
                    return true;
                }
            return false;
        });
        return found;
    }

    // Clicks the game window a third of the way down its middle (the sky,
    // not the ground a click walks to) once it has drawn and the program
    // has laid out its windows: it takes the keyboard.
    void clickGame(ListedWindow& game, Game kind) {
        ASSERT_TRUE(input.ready()) << input.problem();
        ASSERT_TRUE(testing_support::waitUntil([&] {
            return vntui({"frames"}).find("frames drawn=0") == std::string::npos;
        })) << vntui({"frames"});
        vntui({"wait-idle", "2000"});  // never idle while a game runs
        game = gameWindow(kind);
        input.click((game.rect[0] + game.rect[2]) / 2, game.rect[1] + (game.rect[3] - game.rect[1]) / 3);
        testing_support::awaitKeyboardOnAWindow();
    }

    // Waits until the output holds the line `count` times.
    bool waitForLine(const std::string& line, int count = 1) {
        return testing_support::waitUntil([&] {
            const std::string text = out();
            int seen = 0;
            for (std::size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
                ++seen;
            return seen >= count;
        });
    }

    // The game window's pixels now.
    testing_support::PngPixels snapshot(const ListedWindow& game) {
        const std::string shot = home.path + "/game.png";
        std::filesystem::remove(shot);
        vntui({"snapshot", "--id", std::to_string(game.id), shot});
        testing_support::PngPixels pixels;
        pixels.read(shot);
        return pixels;
    }

    TempFolder home;
    std::map<std::string, std::string> environment;
    const std::string place = home.path + "/two_spawns.vntl";
    testing_support::XTestInput input;
};

// Escape pauses the game and the view says so; Escape again sets it going.
TEST_F(PlayerGame, EscapePausesSaysSoAcrossTheViewAndEscapeAgainResumes) {
    for (const Game g : {Game::Played, Game::Host}) {
        SCOPED_TRACE(gameName(g));
        auto game = start(g, kTimeWatch);
        ASSERT_TRUE(waitForLine("time moves")) << out() << err();
        ListedWindow view = gameWindow(g);
        ASSERT_NE(view.id, 0u) << vntui({"windows"});
        clickGame(view, g);
        input.keys("Escape");
        ASSERT_TRUE(waitForLine("time stands")) << out();
        // The band across the view, with its text, shows while paused
        // (the window draws it a frame after the pause).
        Band paused;
        EXPECT_TRUE(testing_support::waitUntil([&] {
            paused = darkBand(snapshot(view));
            return paused.rows >= 8 && paused.light > 20;
        })) << paused.rows
            << " dark rows, " << paused.light << " light pixels in them";
        input.keys("Escape");
        EXPECT_TRUE(waitForLine("time moves", 2)) << out();
        EXPECT_TRUE(testing_support::waitUntil([&] { return darkBand(snapshot(view)).rows == 0; }));
        game->signal(SIGTERM);
        EXPECT_EQ(game->wait(std::chrono::seconds(60)), 0) << err();
    }
}

// Space and W pressed and let go at once, between two heartbeats: the
// character jumps, then takes a step.
TEST_F(PlayerGame, AKeyTappedBetweenTwoHeartbeatsStillActsOnce) {
    auto game = start(Game::Played, kMoveWatch);
    ListedWindow view = gameWindow(Game::Played);
    ASSERT_NE(view.id, 0u) << vntui({"windows"});
    for (const char* key : {"space", "w"}) {
        const bool jump = key[0] == 's';
        SCOPED_TRACE(key);
        ASSERT_TRUE(waitForLine(jump ? "standing for jump" : "standing for step")) << out() << err();
        clickGame(view, Game::Played);
        input.keyDown(key);
        input.keyUp(key);
        EXPECT_TRUE(waitForLine(jump ? "jumped" : "stepped")) << out();
    }
    game->signal(SIGTERM);
    EXPECT_EQ(game->wait(std::chrono::seconds(60)), 0) << err();
}

// F1 in the game shows the game's own help window, once, as the game
// menu's Help does; no web page opens.
TEST_F(PlayerGame, F1ShowsTheGamesHelpLikeTheMenusHelp) {
    for (const Game g : {Game::Played, Game::Host, Game::Studio}) {
        SCOPED_TRACE(gameName(g));
        auto game = start(g, std::string());
        ListedWindow view = gameWindow(g);
        ASSERT_NE(view.id, 0u) << vntui({"windows"});
        clickGame(view, g);
        input.keys("F1");
        // The help windows, and the web page windows (untitled frames that
        // a top-level window owns).
        int help = 0, pages = 0;
        const auto count = [&] {
            const std::vector<ListedWindow> listed = testing_support::parseWindowList(vntui({"windows"}));
            help = pages = 0;
            for (const ListedWindow& w : listed) {
                help += w.text == "Vantor Help";
                for (const ListedWindow& owner : listed)
                    pages += w.id == 0 && w.text.empty() && w.cls.rfind("Afx:", 0) == 0 && owner.hwnd == w.parent &&
                             owner.parent == "0x0";
            }
            return help > 0;
        };
        EXPECT_TRUE(testing_support::waitUntil(count)) << vntui({"windows"});
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        count();
        EXPECT_EQ(help, 1);
        EXPECT_EQ(pages, 0) << vntui({"windows"});
        game->signal(SIGTERM);
        EXPECT_EQ(game->wait(std::chrono::seconds(60)), 0) << err();
    }
}

}  // namespace
