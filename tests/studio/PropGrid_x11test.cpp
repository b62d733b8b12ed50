// The Properties pane in the running studio on the X display, driven from
// outside through the diagnostics channel (vntui): the caption and rows of
// a selected brick, an edit typed into a row with its undo step, and the
// caption after a burst of selection changes.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::TempFolder;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using Child = testing_support::ChildProcess;

class PropertiesPaneX11 : public testing::Test {
protected:
    // Starts the bricks place with a script of its own and waits for the
    // Properties pane's caption to read `caption`.
    void startWith(const std::string& script, const std::string& caption) {
        const std::string place = home.path + "/bricks.vntl";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
        program = std::make_unique<Child>(std::vector<std::string>{VANTOR_PROGRAM, place, "--diagnostics", "-Script", script},
                                          testing_support::studioProgramEnvironment(home.path), home.path + "/out.txt",
                                          home.path + "/err.txt");
        ASSERT_TRUE(until([&] { return grid().front() == caption; }, 240)) << vntui({"grid"}) << fileText(home.path + "/err.txt");
    }
    std::string vntui(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{VNTUI_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Child run(argv, {}, home.path + "/vntui.txt", home.path + "/vntui-err.txt");
        run.wait(std::chrono::seconds(60));
        return fileText(home.path + "/vntui.txt");
    }
    std::vector<std::string> grid() {
        std::vector<std::string> lines;
        std::istringstream text(vntui({"grid"}));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        if (lines.empty())
            lines.push_back("");
        return lines;
    }
    // The line of a row, empty when it is not shown.
    std::string row(const std::string& caption) {
        for (const std::string& line : grid())
            if (line.rfind("row \"" + caption + "\" = ", 0) == 0)
                return line;
        return "";
    }
    static bool until(const std::function<bool()>& done, int seconds = 90) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }
    void settle() { vntui({"wait-idle", "10000"}); }
    bool printed(const std::string& text) {
        return until([&] { return fileText(home.path + "/out.txt").find(text) != std::string::npos; });
    }
    void close() {
        std::istringstream listing(vntui({"windows"}));
        for (std::string line; std::getline(listing, line);) {
            std::smatch m;
            if (std::regex_search(line, m, std::regex(R"(MDICLIENT .* parent=(0x[0-9a-f]+))")))
                vntui({"post", m[1], "0x10", "0", "0"});
        }
        // The edited place asks to be saved: No.
        for (int i = 0; i < 20 && program->wait(std::chrono::seconds(1)) < 0; ++i)
            if (vntui({"windows"}).find("#32770") != std::string::npos)
                vntui({"key", "n"});
        EXPECT_EQ(program->wait(std::chrono::seconds(60)), 0) << fileText(home.path + "/err.txt");
    }

    TempFolder home;
    std::unique_ptr<Child> program;
};

TEST_F(PropertiesPaneX11, ShowsTheSelectedBrickEditsItWithOneUndoStepAndNamesABurstsSelection) {
    // The brick's changes are printed; the first edit of its Transparency
    // makes a burst of fifty selection changes ending with three bricks
    // all named Brick.
    startWith("local a, b, c = workspace.Brick1, workspace.Brick2, workspace.Brick3 "
              "a.Name = 'Brick' game:GetService('Selection'):Set({a}) "
              "a.Changed:connect(function(p) if p ~= 'Transparency' then return end "
              "print('Transparency is ' .. a.Transparency) if burst then return end burst = true "
              "b.Name = 'Brick' c.Name = 'Brick' local s = game:GetService('Selection') "
              "for i = 1, 50 do s:Set({b}) end s:Set({a, b, c}) end)",
              "caption \"Part \\\"Brick\\\"\"");
    const std::vector<std::string> lines = grid();
    std::vector<std::string> categories;
    for (const std::string& line : lines)
        if (line.rfind("category ", 0) == 0)
            categories.push_back(line);
    ASSERT_GE(categories.size(), 3u);
    EXPECT_EQ(categories[0], "category \"Appearance\"");
    EXPECT_EQ(row("Name").substr(0, 22), "row \"Name\" = \"Brick\" r");
    EXPECT_TRUE(std::regex_search(row("BrickColor"), std::regex(R"(= "[A-Z][a-z]+( [a-z]+)*")")))
        << row("BrickColor");
    // Position and its three component rows, in order.
    const auto position = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("row \"Position\"", 0) == 0; });
    ASSERT_LT(position + 3, lines.end());
    EXPECT_EQ(position[1].substr(0, 8), "row \"x\" ");
    EXPECT_EQ(position[2].substr(0, 8), "row \"y\" ");
    EXPECT_EQ(position[3].substr(0, 8), "row \"z\" ");

    // A click on the Transparency value, 1 and Enter.
    std::smatch rect;
    const std::string transparency = row("Transparency");
    ASSERT_TRUE(std::regex_search(transparency, rect, std::regex(R"(rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))")))
        << transparency;
    const int x = (std::stoi(rect[1]) + std::stoi(rect[3])) / 2, y = (std::stoi(rect[2]) + std::stoi(rect[4])) / 2;
    vntui({"log", "--clear"});
    vntui({"click", std::to_string(x) + "," + std::to_string(y)});
    settle();
    vntui({"key", "ctrl+a"});
    vntui({"key", "1"});
    vntui({"key", "return"});
    settle();
    ASSERT_TRUE(printed("Transparency is 1")) << fileText(home.path + "/out.txt");
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Transparency\\tCtrl+Z\"\n");
    // The burst of fifty changes.
    ASSERT_TRUE(until([&] { return grid().front() == "caption \"Part \\\"Brick\\\" - 3 items\""; }))
        << grid().front();
    int captionUpdates = 0;
    std::istringstream log(vntui({"log"}));
    std::vector<std::string> recent;
    std::string seenLines;
    for (std::string line; std::getline(log, line);) {
        recent.push_back(line);
        if (std::regex_search(line, std::regex(R"(^\s*0x0466 static )", std::regex::icase))) {
            ++captionUpdates;
            for (std::size_t i = recent.size() > 6 ? recent.size() - 6 : 0; i < recent.size(); ++i)
                seenLines += recent[i] + "\n";
        }
    }
    // The script's burst runs beside the message loop: the caption is
    // recomputed once per pass that saw changes, never once per change.
    EXPECT_GE(captionUpdates, 1);
    EXPECT_LE(captionUpdates, 2) << seenLines;
    // The UI still answers, and Ctrl+Z takes the edit back.
    EXPECT_EQ(vntui({"wait-idle", "2000"}), "");
    vntui({"key", "ctrl+z"});
    EXPECT_TRUE(printed("Transparency is 0")) << fileText(home.path + "/out.txt");
    close();
}

}  // namespace

namespace {

TEST_F(PropertiesPaneX11, FollowsABrickTheRunningGameMovesAndStaysResponsive) {
    startWith("local a = workspace.Brick1 a.Name = 'Brick' a.Anchored = true "
              "game:GetService('Selection'):Set({a}) local n = 0 "
              "game:GetService('RunService').Stepped:connect(function() "
              "if n == 0 then print('the game runs') end n = n + 1 a.Position = Vector3.new(n % 40, 20, 0) end)",
              "caption \"Part \\\"Brick\\\"\"");
    const std::string still = row("Position");
    vntui({"command", "32966"});
    ASSERT_TRUE(printed("the game runs")) << fileText(home.path + "/err.txt");
    // The row shows several of the positions the game gives the brick.
    std::set<std::string> seen;
    EXPECT_TRUE(until([&] {
        const std::string line = row("Position");
        if (line != still)
            seen.insert(line);
        return seen.size() >= 3;
    }));
    EXPECT_EQ(vntui({"wait-idle", "2000"}), "");
    vntui({"command", "32967"});
    settle();
    close();
}

}  // namespace
