// The Properties pane in the running studio on the X display, driven from
// outside through the diagnostics channel (vntui): the caption and rows of
// a selected brick, an edit typed into a row with its undo step and what
// it shows in the place, the caption after a burst of selection changes,
// a component row of two bricks, the script row's button, and the
// settings dialog's grid.
#include "support/ChildProcess.h"
#include "support/PngPixels.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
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
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
        program = std::make_unique<Child>(
            std::vector<std::string>{VANTOR_PROGRAM, place, "--diagnostics", "-Script", script},
            testing_support::studioProgramEnvironment(home.path), home.path + "/out.txt", home.path + "/err.txt");
        ASSERT_TRUE(until([&] { return grid().front() == caption; }, 240))
            << vntui({"grid"}) << fileText(home.path + "/err.txt");
    }
    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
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
        for (;;) {
            const auto start = std::chrono::steady_clock::now();
            if (done())
                return true;
            const auto now = std::chrono::steady_clock::now();
            if (now > end)
                return false;
            // The poll asks the program for its rows: the pause grows with
            // the poll's time on a slow machine.
            std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
                std::chrono::milliseconds(200), testing_support::pollPause(now - start)));
        }
    }
    void settle() { vntui({"wait-idle", "10000"}); }
    // A click on the middle of a row's value cell.
    void clickRow(const std::string& line) {
        int r[4];
        ASSERT_TRUE(rectOf(line, r)) << line;
        vntui({"click", std::to_string((r[0] + r[2]) / 2) + "," + std::to_string((r[1] + r[3]) / 2)});
        settle();
    }
    // Types into the row's in-place edit over its text and commits with
    // Enter.
    void typeInto(const std::string& line, const std::vector<std::string>& keys) {
        clickRow(line);
        vntui({"key", "home"});
        vntui({"key", "shift+end"});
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
    // The first line of `vntui windows` holding `part` (or starting with
    // it), empty without one.
    std::string windowLine(const std::string& part, bool starting = false) {
        std::istringstream listing(vntui({"windows"}));
        for (std::string line; std::getline(listing, line);)
            if (starting ? line.rfind(part, 0) == 0 : line.find(part) != std::string::npos)
                return line;
        return "";
    }
    // The line of the window's parent.
    std::string parentOf(const std::string& line) {
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(R"(parent=(0x[0-9a-f]+))")))
            return "";
        return windowLine(m[1].str() + " ", true);
    }
    std::string mdiClient() {
        for (const std::string& line : windowsTitled(""))
            if (line.find(" MDICLIENT ") != std::string::npos)
                return line;
        return "";
    }
    // The rectangle of the first window of the class, false without one.
    bool windowRect(const std::string& cls, int r[4]) {
        for (const std::string& line : windowsTitled(""))
            if (line.find(" " + cls + " ") != std::string::npos)
                return rectOf(line, r);
        return false;
    }
    testing_support::PngPixels snapshot(const std::string& name) {
        const std::string path = home.path + "/" + name + ".png";
        std::filesystem::remove(path);
        vntui({"snapshot", path});
        testing_support::PngPixels picture;
        picture.read(path);
        return picture;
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
    EXPECT_TRUE(std::regex_search(row("BrickColor"), std::regex(R"(= "[A-Z][a-z]+( [a-z]+)*")"))) << row("BrickColor");
    // Position and its three component rows, in order.
    const auto position = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("row \"Position\"", 0) == 0; });
    ASSERT_LT(position + 3, lines.end());
    EXPECT_EQ(position[1].substr(0, 8), "row \"x\" ");
    EXPECT_EQ(position[2].substr(0, 8), "row \"y\" ");
    EXPECT_EQ(position[3].substr(0, 8), "row \"z\" ");

    // The band between the caption and the grid is painted from edge to
    // edge: no black (never painted) pixel at either end of its bar.
    const testing_support::PngPixels opaque = snapshot("opaque");
    const std::string captionLine = windowLine(" STATIC ");
    const std::string splitterLine = parentOf(captionLine);
    int caption[4], splitter[4], propertyGrid[4];
    ASSERT_TRUE(rectOf(captionLine, caption) && rectOf(splitterLine, splitter) &&
                rectOf(windowLine(" STKPropertyGrid "), propertyGrid))
        << captionLine << "\n"
        << splitterLine;
    ASSERT_LT(caption[3], propertyGrid[1]);
    for (int y = caption[3]; y < propertyGrid[1]; ++y)
        for (int x = splitter[0]; x < splitter[2]; ++x) {
            const std::uint8_t* p = opaque.at(x, y);
            EXPECT_NE(p[0] + p[1] + p[2], 0) << "a black pixel of the splitter at " << x << "," << y;
        }

    // A click on the Transparency value, 0.5 and Enter.
    vntui({"log", "--clear"});
    typeInto(row("Transparency"), {"0", "period", "5"});
    ASSERT_TRUE(printed("Transparency is 0.5")) << fileText(home.path + "/out.txt");
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Transparency\\tCtrl+Z\"\n");
    // The burst of fifty changes.
    ASSERT_TRUE(until([&] { return grid().front() == "caption \"Part \\\"Brick\\\" - 3 items\""; })) << grid().front();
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
    // (Read after the log, which keeps only the latest messages.) The
    // brick lets the ground behind it through: at the middle of its
    // front face and of its top face each channel comes halfway between
    // the opaque brick's and the ground's (within a quarter of their
    // difference and 4 levels), so the front face, darker than the ground,
    // turns lighter and the top face, lighter than it, darker.
    int view[4];
    ASSERT_TRUE(rectOf(mdiClient(), view)) << mdiClient();
    const auto patch = [&](const testing_support::PngPixels& picture, double fy) {
        return picture.mean(view[0] + static_cast<int>(0.49 * (view[2] - view[0])),
                            view[1] + static_cast<int>(fy * (view[3] - view[1])), 3);
    };
    const auto sum = [](const std::array<double, 3>& c) { return c[0] + c[1] + c[2]; };
    const std::array<double, 3> ground = patch(opaque, 0.96);
    struct Face {
        const char* name;
        double fy;
        bool lighter;
    };
    const Face faces[] = {{"front", 0.83, true}, {"top", 0.65, false}};
    for (const Face& face : faces)
        ASSERT_GE(std::abs(sum(patch(opaque, face.fy)) - sum(ground)), 12.0) << face.name << " stands out";
    std::string seen;
    EXPECT_TRUE(until(
        [&] {
            const testing_support::PngPixels half = snapshot("half");
            seen.clear();
            bool halfway = half.width > 0;
            for (const Face& face : faces) {
                const std::array<double, 3> before = patch(opaque, face.fy), after = patch(half, face.fy);
                for (int c = 0; c < 3; ++c)
                    halfway = halfway && std::abs(after[c] - (before[c] + ground[c]) / 2) <=
                                             std::abs(before[c] - ground[c]) / 4 + 4;
                halfway = halfway && (face.lighter ? sum(after) > sum(before) : sum(after) < sum(before));
                seen += std::string(face.name) + " " + std::to_string(sum(before)) + " -> " +
                        std::to_string(sum(after)) + " (ground " + std::to_string(sum(ground)) + ") ";
            }
            return halfway;
        },
        30))
        << seen;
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

TEST_F(PropertiesPaneX11, TheSourceRowsButtonOpensTheShownScriptsOnly) {
    // Renaming the script selects it with a part.
    startWith("local p = workspace.Brick1 p.Name = 'Brick' local s = Instance.new('Script') s.Name = 'Mover' "
              "s.Parent = workspace s.Changed:connect(function(n) "
              "if n == 'Name' then game:GetService('Selection'):Set({p, s}) end end) "
              "game:GetService('Selection'):Set({s})",
              "caption \"Script \\\"Mover\\\"\"");
    std::smatch client;
    const std::string mdi = mdiClient();
    ASSERT_TRUE(std::regex_search(mdi, client, std::regex(R"(^(0x[0-9a-f]+) )"))) << mdi;
    // The editor of `script` opens, alone beside the place; then it closes.
    const auto editorOpens = [&](const std::string& script) {
        EXPECT_TRUE(until([&] { return vntui({"editor"}).find("caption " + script + "\n") == 0; }))
            << vntui({"editor"});
        int documents = 0;
        std::istringstream listing(vntui({"windows"}));
        for (std::string line; std::getline(listing, line);)
            documents += line.find(" parent=" + client[1].str()) != std::string::npos;
        EXPECT_EQ(documents, 2) << "the place and one editor";
        const std::vector<std::string> editor = windowsTitled(script);
        ASSERT_EQ(editor.size(), 1u) << vntui({"windows"});
        vntui({"post", editor.front().substr(0, editor.front().find(' ')), "0x10", "0", "0"});
        ASSERT_TRUE(until([&] { return windowsTitled(script).empty(); }));
    };
    // The "..." button shows right of the value once the row is selected
    // (a click on its caption): it takes the room the value cell gives up.
    const auto pressButton = [&] {
        int value[4], selected[4];
        ASSERT_TRUE(rectOf(row("Source"), value));
        vntui({"click", std::to_string(value[0] - 20) + "," + std::to_string((value[1] + value[3]) / 2)});
        settle();
        ASSERT_TRUE(rectOf(row("Source"), selected));
        int unselected[4];
        ASSERT_TRUE(rectOf(row("Name"), unselected));
        ASSERT_LT(selected[2], unselected[2]) << "the button shows";
        vntui({"click",
               std::to_string((selected[2] + unselected[2]) / 2) + "," + std::to_string((value[1] + value[3]) / 2)});
        settle();
    };
    ASSERT_EQ(row("Source").substr(0, 26), "row \"Source\" = \"(Script)\" ") << row("Source");
    pressButton();
    editorOpens("Mover");
    // From the keyboard: Tab from the selected row focuses its button and
    // F4 presses it.
    int value[4];
    ASSERT_TRUE(rectOf(row("Source"), value));
    vntui({"click", std::to_string(value[0] - 20) + "," + std::to_string((value[1] + value[3]) / 2)});
    settle();
    vntui({"key", "tab"});
    vntui({"key", "f4"});
    editorOpens("Mover");
    // A part and the script: the row stays and opens the script only.
    typeInto(row("Name"), {"m", "o", "v", "e", "d"});
    ASSERT_TRUE(until([&] { return grid().front() == "caption \"2 items\""; })) << grid().front();
    ASSERT_EQ(row("Source").substr(0, 26), "row \"Source\" = \"(Script)\" ") << row("Source");
    pressButton();
    editorOpens("moved");
    close();
}

TEST_F(PropertiesPaneX11, KeysTypedIntoTheNameBoxEditTheNameAndNeverThePlace) {
    // Each removed part and each new Name is printed.
    startWith("workspace.ChildRemoved:connect(function(c) print('removed ' .. c.Name) end) "
              "for _, p in ipairs(workspace:GetChildren()) do p.Changed:connect(function(n) "
              "if n == 'Name' then print('renamed ' .. p.Name) end end) end "
              "game:GetService('Selection'):Set({workspace.Brick2})",
              "caption \"Part \\\"Brick2\\\"\"");
    // Home and Delete take the first letter, Ctrl+A selects the text,
    // which "x" and "y" replace; Left and Backspace take the x; End and
    // "z" finish the name.
    clickRow(row("Name"));
    for (const char* key : {"home", "delete", "ctrl+a", "x", "y", "left", "backspace", "end", "z", "return"})
        vntui({"key", key});
    settle();
    ASSERT_TRUE(printed("renamed yz\n")) << fileText(home.path + "/out.txt");
    const std::string out = fileText(home.path + "/out.txt");
    EXPECT_EQ(out.find("removed "), std::string::npos) << out;
    EXPECT_EQ(out.find("renamed "), out.find("renamed yz\n")) << "only Brick2, once: " << out;
    EXPECT_EQ(out.find("renamed ", out.find("renamed yz\n") + 1), std::string::npos) << out;
    // One undo step, the rename.
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Name\\tCtrl+Z\"\n");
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
    EXPECT_TRUE(until([&] {
        return row(caption.substr(5, caption.size() - 9)).rfind(caption + "\"" + std::to_string(value + 1) + "\"", 0) ==
               0;
    })) << vntui({"grid"});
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
