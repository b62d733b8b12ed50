// The explorer of the studio program on the X display, driven from outside
// as a user would through the diagnostics channel (tools/vntui): the tree
// of a place, selecting, renaming, dragging, switching and closing
// documents.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::readBytes;
using testing_support::TempFolder;

using ExplorerProcess = testing_support::ChildProcess;

// One row of the tree as it was when asked for; any click, rename or drag can make it stale. The
// rectangle is in the coordinates that the click and drag commands take, so x() and y() aim at its
// middle: left 40 and right 100 give 70, with the expand button at 13.
struct TreeLine {
    std::string name;
    int depth;
    bool selected, expanded;
    int left, top, right, bottom;
    int x() const { return (left + right) / 2; }
    int y() const { return (top + bottom) / 2; }
    // The expand button left of the icon.
    int buttonX() const { return left - 27; }
};

// Runs the studio program as a child process in a temporary home folder. Tests see it only through
// the vntui tool and through the text its start-up script prints to out.txt.
class ExplorerProgram : public testing::Test {
protected:
    void SetUp() override {
        environment = testing_support::studioProgramEnvironment(home.path);
        // The program works on a copy, so renames and drags cannot reach the fixture file.
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/studio/tree_place.vntl", place);
        // The script prints the Selection whenever it changed.
        vantor = std::make_unique<ExplorerProcess>(
            std::vector<std::string>{VANTOR_PROGRAM, place, "--diagnostics", "-Script",
                                     "local last = '' while true do wait(0.1) local s = '' "
                                     "for _, v in ipairs(game:GetService('Selection'):Get()) do s = s .. v.Name .. ',' end "
                                     "if s ~= last then print('selection ' .. s) last = s end end"},
            environment, home.path + "/out.txt", home.path + "/err.txt");
        // Input makes sense only once the tree has rows. A failure here skips the test body and
        // shows the program's error output.
        ASSERT_TRUE(waitUntil([&] { return !tree().empty(); })) << readBytes(home.path + "/err.txt");
    }
    void TearDown() override {
        // SetUp may have failed before the process was created, and TearDown still runs then.
        if (vantor)
            vantor->terminate();
    }

    // Runs the tool to its end and returns what it wrote. Every call uses the same two files, so
    // calls must not overlap. The exit status is not looked at; a failed command shows only
    // through its text.
    std::string vntui(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{VNTUI_PROGRAM};
        all.insert(all.end(), arguments.begin(), arguments.end());
        ExplorerProcess run(all, {}, home.path + "/vntui-out.txt", home.path + "/vntui-err.txt");
        run.wait(std::chrono::seconds(60));
        return readBytes(home.path + "/vntui-out.txt");
    }
    void settle() { vntui({"wait-idle", "10000"}); }
    void click(int x, int y, const char* verb = "click") {
        vntui({verb, std::to_string(x) + "," + std::to_string(y)});
        settle();
    }

    std::vector<TreeLine> tree() {
        std::vector<TreeLine> lines;
        std::istringstream text(vntui({"tree"}));
        // A line has to match as a whole, and others are skipped silently. If the tool's format
        // changed, the tree would look empty and SetUp would time out.
        const std::regex line(R"re(item "([^"]*)" depth=(\d+) selected=([01]) expanded=([01]) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
        for (std::string each; std::getline(text, each);) {
            std::smatch m;
            if (std::regex_match(each, m, line))
                lines.push_back(TreeLine{m[1], std::stoi(m[2]), m[3] == "1", m[4] == "1", std::stoi(m[5]),
                                         std::stoi(m[6]), std::stoi(m[7]), std::stoi(m[8])});
        }
        return lines;
    }
    // The first item of the name (a failed expectation when none).
    TreeLine item(const std::string& name) {
        // Names compare by case, which keeps "Wall" and "wall" apart.
        for (const TreeLine& l : tree())
            if (l.name == name)
                return l;
        ADD_FAILURE() << "no item " << name;
        // The empty row lets the test go on after the recorded failure, though clicks based on it
        // land near 0,0.
        return TreeLine{name, 0, false, false, 0, 0, 0, 0};
    }
    std::vector<std::string> names(int depth) {
        std::vector<std::string> out;
        for (const TreeLine& l : tree())
            if (l.depth == depth)
                out.push_back(l.name);
        return out;
    }
    void expand(const std::string& name) {
        const TreeLine l = item(name);
        // An item that is already open is left alone. The wait below asks for the row afresh,
        // since l keeps the old state.
        if (!l.expanded)
            click(l.buttonX(), l.y());
        ASSERT_TRUE(waitUntil([&] { return item(name).expanded; })) << name;
    }
    // Searches everything printed since the start, so a text that appeared once stays true; each
    // check needs a text not printed before.
    bool printed(const std::string& text) {
        return readBytes(home.path + "/out.txt").find(text) != std::string::npos;
    }

    // Polls every 100 ms until done holds; false after the bound (a hang).
    static bool waitUntil(const std::function<bool()>& done, int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // The condition is tried before the clock, so one that already holds returns without
        // sleeping.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // The order matters: place is built from home.path, and vantor, declared last, is destroyed
    // before the folder object.
    TempFolder home;
    const std::string place = home.path + "/tree_place.vntl";
    std::map<std::string, std::string> environment;
    std::unique_ptr<ExplorerProcess> vantor;
};

// The stages build on each other: the part is Door, then gate, then 32 times q, and later steps
// look it up under its newest name.
TEST_F(ExplorerProgram, ShowsSelectsRenamesDragsAndFollowsTheDocuments) {
    // The services with an explorer order, the hidden ones absent.
    const std::vector<std::string> top = names(0);
    EXPECT_EQ(top.front(), "Workspace");
    for (const char* hidden : {"Selection", "ChangeHistoryService", "RunService", "ScriptContext"})
        EXPECT_EQ(std::count(top.begin(), top.end(), hidden), 0) << hidden;
    expand("Workspace");
    expand("House");
    std::vector<std::string> house;
    // Collects the rows directly inside House. Its own row at depth 1 sets the flag, depth 2 rows
    // are taken while it holds, and the next row at depth 0 or 1 clears it.
    bool below = false;
    for (const TreeLine& l : tree()) {
        if (l.depth == 2 && below)
            house.push_back(l.name);
        if (l.depth <= 1)
            below = l.name == "House";
    }
    EXPECT_EQ(house, (std::vector<std::string>{"Door", "Wall", "wall", "Hello"}));

    // A click leaves exactly the part in the Selection.
    click(item("Door").x(), item("Door").y());
    // The script ends each name with a comma, so this text followed by a line break means that
    // Door alone was selected.
    EXPECT_TRUE(waitUntil([&] { return printed("selection Door,\n"); })) << readBytes(home.path + "/out.txt");
    EXPECT_TRUE(item("Door").selected);
    EXPECT_FALSE(item("Wall").selected);

    // F2 and Escape keep the name; F2, a name and Enter rename; a long
    // name stops at 32 characters.
    vntui({"key", "f2"});
    vntui({"key", "x"});
    vntui({"key", "escape"});
    settle();
    // The typed x must be gone: an item called Door still exists and is still selected.
    EXPECT_TRUE(waitUntil([&] { return item("Door").selected; }));
    vntui({"key", "f2"});
    for (const char* key : {"g", "a", "t", "e", "return"})
        vntui({"key", key});
    settle();
    // The selected object is the same, but the script compares names, so the rename alone makes it
    // print again.
    EXPECT_TRUE(waitUntil([&] { return printed("selection gate,\n"); }));
    vntui({"key", "f2"});
    for (int i = 0; i < 40; ++i)
        vntui({"key", "q"});
    vntui({"key", "return"});
    settle();
    // Of the 40 typed letters the last 8 are dropped.
    EXPECT_TRUE(waitUntil([&] { return printed("selection " + std::string(32, 'q') + ",\n"); }));

    // Dragging the part onto the workspace: one undo step "Drop".
    const TreeLine part = item(std::string(32, 'q'));
    // Both rows are read before the drag, while their positions still belong to the same layout.
    const TreeLine workspace = item("Workspace");
    vntui({"drag", std::to_string(part.x()) + "," + std::to_string(part.y()),
           std::to_string(workspace.x()) + "," + std::to_string(workspace.y())});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Drop\\tCtrl+Z\"\n");
    // Directly under Workspace the part has depth 1, where inside House it had 2.
    EXPECT_TRUE(waitUntil([&] {
        for (const TreeLine& l : tree())
            if (l.name == std::string(32, 'q'))
                return l.depth == 1;
        return false;
    }));
    // A model dragged onto its own child moves nothing.
    const TreeLine model = item("House");
    const TreeLine child = item("Wall");
    vntui({"drag", std::to_string(model.x()) + "," + std::to_string(model.y()),
           std::to_string(child.x()) + "," + std::to_string(child.y())});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Drop\\tCtrl+Z\"\n");
    // A second drop would carry the same undo label, so the depth of Wall is checked as well.
    EXPECT_EQ(item("Wall").depth, 2);

    // A new document: the tree shows its data model, without the house.
    vntui({"command", "57600"});
    settle();
    EXPECT_TRUE(waitUntil([&] {
        // One snapshot serves both checks, so they judge the same tree. An empty one counts as not
        // ready yet, which also keeps front() valid.
        const std::vector<TreeLine> now = tree();
        if (now.empty() || now.front().name != "Workspace")
            return false;
        for (const TreeLine& l : now)
            if (l.name == "House")
                return false;
        return true;
    }));
}

}  // namespace
