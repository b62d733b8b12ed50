// The Properties pane in the running studio on the X display, driven from
// outside through the diagnostics channel (vntui): the caption and rows of
// a selected brick, an edit typed into a row with its undo step, the
// caption after a burst of selection changes,
// a component row of two bricks, and the settings dialog's grid.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

// The rectangle "rect=L,T,R,B" of a line, false without one.
bool rectOf(const std::string& line, int r[4]) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(R"(rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))")))
        return false;
    for (int i = 0; i < 4; ++i)
        r[i] = std::stoi(m[i + 1]);
    return true;
}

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
        return testing_support::runVntui(VNTUI_PROGRAM, arguments, home.path);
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
    // A click on the middle of a row's value cell.
    void clickRow(const std::string& line) {
        int r[4];
        ASSERT_TRUE(rectOf(line, r)) << line;
        vntui({"click", std::to_string((r[0] + r[2]) / 2) + "," + std::to_string((r[1] + r[3]) / 2)});
        settle();
    }
    // Types into the row's in-place edit and commits with Enter.
    void typeInto(const std::string& line, const std::vector<std::string>& keys) {
        clickRow(line);
        vntui({"key", "ctrl+a"});
        for (const std::string& key : keys)
            vntui({"key", key});
        vntui({"key", "return"});
        settle();
    }
    // The window lines whose text is `title`.
    std::vector<std::string> windowsTitled(const std::string& title) {
        std::vector<std::string> found;
        std::istringstream listing(vntui({"windows"}));
        for (std::string line; std::getline(listing, line);)
            if (line.find(" \"" + title + "\" ") != std::string::npos)
                found.push_back(line);
        return found;
    }
    std::string mdiClient() {
        for (const std::string& line : windowsTitled(""))
            if (line.find(" MDICLIENT ") != std::string::npos)
                return line;
        return "";
    }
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

    // A click on the Transparency value, 0.5 and Enter.
    vntui({"log", "--clear"});
    typeInto(row("Transparency"), {"0", "period", "5"});
    ASSERT_TRUE(printed("Transparency is 0.5")) << fileText(home.path + "/out.txt");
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
    EXPECT_TRUE(printed("Transparency is 0\n")) << fileText(home.path + "/out.txt");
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

namespace {

TEST_F(PropertiesPaneX11, TwoBricksShareTheirCommonXAndAnEditOfItMovesBothInXOnly) {
    startWith("local a, b = workspace.Brick1, workspace.Brick2 a.Anchored = true b.Anchored = true "
              "a.Position = Vector3.new(2, 3, 0) b.Position = Vector3.new(2, 7, 4) a.Name = 'Brick' b.Name = 'Brick' "
              "for _, p in ipairs({a, b}) do p.Changed:connect(function(n) "
              "if n == 'Position' then print(p == a and 'a' or 'b', 'at', tostring(p.Position)) end end) end "
              "game:GetService('Selection'):Set({a, b})",
              "caption \"Part \\\"Brick\\\" - 2 items\"");
    const std::vector<std::string> lines = grid();
    const auto position = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("row \"Position\"", 0) == 0; });
    ASSERT_LT(position + 3, lines.end());
    EXPECT_EQ(position->substr(0, 20), "row \"Position\" = \"\" ") << "the bricks differ";
    EXPECT_EQ(position[1].substr(0, 14), "row \"x\" = \"2\" ");
    EXPECT_EQ(position[2].substr(0, 13), "row \"y\" = \"\" ");
    EXPECT_EQ(position[3].substr(0, 13), "row \"z\" = \"\" ");
    typeInto(position[1], {"1", "period", "5"});
    EXPECT_TRUE(printed("a at 1.5, 3, 0\n")) << fileText(home.path + "/out.txt");
    EXPECT_TRUE(printed("b at 1.5, 7, 4\n")) << fileText(home.path + "/out.txt");
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Position\\tCtrl+Z\"\n");
    // One step takes both back to the last waypoint, the place as loaded
    // (the start-up script made none).
    vntui({"key", "ctrl+z"});
    EXPECT_TRUE(printed("a at 0, 0.600000024, 0\n")) << fileText(home.path + "/out.txt");
    EXPECT_TRUE(printed("b at 4, 0.600000024, 0\n")) << fileText(home.path + "/out.txt");
    close();
}

TEST_F(PropertiesPaneX11, TheSettingsGridWritesTheLiveItemWithoutAnUndoStepOrAChangedPlace) {
    startWith("game:GetService('Selection'):Set({workspace.Brick1})", "caption \"Part \\\"Brick1\\\"\"");
    const std::string undo = vntui({"command-ui", "57643"});
    std::smatch frame;
    const std::string mdi = mdiClient();
    ASSERT_TRUE(std::regex_search(mdi, frame, std::regex(R"(parent=(0x[0-9a-f]+))"))) << mdi;
    // The command is posted as the menu does (the dialog is modal); the
    // warning comes first.
    vntui({"post", frame[1], "0x111", "32989", "0"});
    ASSERT_TRUE(until([&] { return !windowsTitled("Vantor").empty(); })) << vntui({"windows"});
    vntui({"key", "return"});
    ASSERT_TRUE(until([&] { return !windowsTitled("Settings").empty(); })) << vntui({"windows"});
    settle();
    // The first settings item of the tree (below its header).
    std::string tree;
    std::istringstream listing(vntui({"windows"}));
    for (std::string line; std::getline(listing, line);)
        if (line.find(" STKReport ") != std::string::npos)
            tree = line;
    int r[4];
    ASSERT_TRUE(rectOf(tree, r)) << tree;
    vntui({"click", std::to_string(r[0] + 40) + "," + std::to_string(r[1] + 30)});
    settle();
    std::string number;
    ASSERT_TRUE(until([&] {
        const std::vector<std::string> lines = grid();
        for (const std::string& line : lines)
            if (std::regex_search(line, std::regex(R"(^row "[^"]+" = "\d+" readonly=0 )")))
                number = line;
        return lines.front() == "settings" && !number.empty();
    })) << vntui({"grid"});
    const std::string caption = number.substr(0, number.find(" = ") + 3);
    const int value = std::stoi(number.substr(caption.size() + 1));
    std::vector<std::string> keys;
    for (char c : std::to_string(value + 1))
        keys.push_back(std::string(1, c));
    typeInto(number, keys);
    EXPECT_TRUE(until([&] { return row(caption.substr(5, caption.size() - 9)).rfind(caption + "\"" + std::to_string(value + 1) + "\"", 0) == 0; }))
        << vntui({"grid"});
    EXPECT_EQ(vntui({"command-ui", "57643"}), undo) << "no undo step";
    vntui({"key", "escape"});
    ASSERT_TRUE(until([&] { return windowsTitled("Settings").empty(); }));
    // The place is unchanged: it closes without asking to be saved.
    const std::string place = mdiClient();
    std::smatch parent;
    ASSERT_TRUE(std::regex_search(place, parent, std::regex(R"(parent=(0x[0-9a-f]+))")));
    vntui({"post", parent[1], "0x10", "0", "0"});
    EXPECT_EQ(program->wait(std::chrono::seconds(60)), 0) << vntui({"windows"}) << fileText(home.path + "/err.txt");
}

}  // namespace
