// The explorer of the studio program on the X display, driven from outside
// as a user would through the diagnostics channel (programs/vntui): the tree
// of a place, selecting, renaming, dragging, switching and closing
// documents, and a selection revealed with its siblings.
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
#include <chrono>
#include <cstdint>
#include <cstdlib>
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
using testing_support::waitUntil;
using testing_support::TempFolder;

using ExplorerProcess = testing_support::ChildProcess;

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

// A line of `vntui windows`.
struct ExplorerWindow {
    unsigned long long hwnd;
    std::string cls, text;
    int left, top, right, bottom;
    unsigned long style;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class ExplorerProgram : public testing::Test {
protected:
    void SetUp() override {
        environment = testing_support::studioProgramEnvironment(home.path);
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/studio/tree_place.vntl", place);
        // The script prints the Selection whenever it changed; once the
        // Workspace alone has stayed selected for a second (the click that
        // selected it is over), it selects the Wall inside the model.
        vantor = std::make_unique<ExplorerProcess>(
            std::vector<std::string>{
                VANTOR_PROGRAM, place, "--diagnostics", "-Script",
                "local last, steady, revealed = '', 0, false while true do wait(0.1) local s = '' "
                "for _, v in ipairs(game:GetService('Selection'):Get()) do s = s .. v.Name .. ',' end "
                "if s ~= last then print('selection ' .. s) last = s steady = 0 "
                "else steady = steady + 1 end "
                "if s == 'Workspace,' and steady >= 10 and not revealed then revealed = true "
                "game:GetService('Selection'):Set({workspace.House.Wall}) end end"},
            environment, home.path + "/out.txt", home.path + "/err.txt");
        ASSERT_TRUE(waitUntil([&] { return !tree().empty(); })) << readBytes(home.path + "/err.txt");
    }
    void TearDown() override {
        if (vantor)
            vantor->terminate();
    }

    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
    }
    void settle() { vntui({"wait-idle", "10000"}); }
    void click(int x, int y, const char* verb = "click") {
        vntui({verb, std::to_string(x) + "," + std::to_string(y)});
        settle();
    }

    std::vector<TreeLine> tree() {
        std::vector<TreeLine> lines;
        std::istringstream text(vntui({"tree"}));
        const std::regex line(
            R"re(item "([^"]*)" depth=(\d+) selected=([01]) expanded=([01]) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
        for (std::string each; std::getline(text, each);) {
            std::smatch m;
            if (std::regex_match(each, m, line))
                lines.push_back(TreeLine{m[1], std::stoi(m[2]), m[3] == "1", m[4] == "1", std::stoi(m[5]),
                                         std::stoi(m[6]), std::stoi(m[7]), std::stoi(m[8])});
        }
        return lines;
    }
    // The first item of the name, when there is one.
    bool find(const std::string& name, TreeLine* out) {
        for (const TreeLine& l : tree())
            if (l.name == name) {
                *out = l;
                return true;
            }
        return false;
    }
    // The first item of the name (a failed expectation when none).
    TreeLine item(const std::string& name) {
        TreeLine found{name, 0, false, false, 0, 0, 0, 0};
        if (!find(name, &found))
            ADD_FAILURE() << "no item " << name;
        return found;
    }
    std::vector<ExplorerWindow> windows() {
        std::vector<ExplorerWindow> out;
        std::istringstream text(vntui({"windows"}));
        const std::regex line(
            R"re((0x[0-9a-f]+) (\S+) "([^"]*)" id=\d+ rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) style=(0x[0-9a-f]+) .*)re");
        for (std::string each; std::getline(text, each);) {
            std::smatch m;
            if (std::regex_match(each, m, line))
                out.push_back(ExplorerWindow{std::stoull(m[1], nullptr, 16), m[2], m[3], std::stoi(m[4]),
                                             std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7]),
                                             std::stoul(m[8], nullptr, 16)});
        }
        return out;
    }
    // The tree control holding the explorer's items.
    ExplorerWindow treeWindow() {
        const TreeLine first = tree().front();
        for (const ExplorerWindow& w : windows())
            if (w.cls == "SysTreeView32" && w.contains(first.x(), first.y()))
                return w;
        ADD_FAILURE() << "no tree window";
        return ExplorerWindow{};
    }
    // A left click with Ctrl held, posted to the tree as the mouse's
    // messages (the X server's pointer carries no held keys from vntui).
    void ctrlClick(const ExplorerWindow& window, const TreeLine& at) {
        const long long point = (static_cast<long long>(at.y() - window.top) << 16) | (at.x() - window.left);
        const std::string hwnd = std::to_string(window.hwnd);
        vntui({"post", hwnd, "0x201", "9", std::to_string(point)});  // MK_LBUTTON | MK_CONTROL
        vntui({"post", hwnd, "0x202", "8", std::to_string(point)});
        settle();
    }
    // Pixels of the selection box's colour in the 3D view of the main
    // window (-1 when the snapshot cannot be read).
    int selectionBoxPixels(const std::string& title) {
        const std::string shot = home.path + "/view.png";
        std::filesystem::remove(shot);
        vntui({"snapshot", "--title", title, shot});
        testing_support::PngPixels picture;
        if (!picture.read(shot))
            return -1;
        const int width = picture.width, height = picture.height;
        ExplorerWindow view{};
        for (const ExplorerWindow& w : windows())
            if (w.cls == "MDICLIENT")
                view = w;
        int count = 0;
        for (int y = std::max(0, view.top); y < std::min(height, view.bottom); ++y)
            for (int x = std::max(0, view.left); x < std::min(width, view.right); ++x) {
                const std::uint8_t* p = picture.at(x, y);
                count += std::abs(p[0] - 26) <= 12 && std::abs(p[1] - 153) <= 12 && p[2] >= 240;
            }
        return count;
    }
    std::vector<std::string> names(int depth) {
        std::vector<std::string> out;
        for (const TreeLine& l : tree())
            if (l.depth == depth)
                out.push_back(l.name);
        return out;
    }
    // The item's button clicked unless it is expanded; the tree fills in
    // timed steps, so the item is waited for first.
    void expand(const std::string& name) {
        TreeLine l{};
        ASSERT_TRUE(waitUntil([&] { return find(name, &l); })) << "no item " << name;
        if (!l.expanded)
            click(l.buttonX(), l.y());
        ASSERT_TRUE(waitUntil([&] { return item(name).expanded; })) << name;
    }
    bool printed(const std::string& text) { return readBytes(home.path + "/out.txt").find(text) != std::string::npos; }

    // A script's selection expands the model to the part; the user's own
    // expansion, clicks and Ctrl-clicks select in the tree and the 3D view.
    void checkSelection(const std::string& title, const ExplorerWindow& treeControl) {
        // Nothing selected: no selection box in the 3D view.
        EXPECT_EQ(selectionBoxPixels(title), 0);

        // A script selecting a part inside the collapsed model: the model
        // expands and the part's item is selected.
        expand("Workspace");
        EXPECT_FALSE(item("House").expanded);
        click(item("Workspace").x(), item("Workspace").y());
        EXPECT_TRUE(waitUntil([&] { return printed("selection Wall,\n"); })) << readBytes(home.path + "/out.txt");
        EXPECT_TRUE(waitUntil([&] {
            TreeLine wall{}, house{};
            return find("Wall", &wall) && find("House", &house) && wall.selected && house.expanded;
        }));

        // The user's own expansion fills the model in, in order.
        click(item("House").buttonX(), item("House").y());
        ASSERT_TRUE(waitUntil([&] { return !item("House").expanded; }));
        expand("House");
        std::vector<std::string> house;
        EXPECT_TRUE(waitUntil([&] {
            house.clear();
            bool below = false;
            for (const TreeLine& l : tree()) {
                if (l.depth == 2 && below)
                    house.push_back(l.name);
                if (l.depth <= 1)
                    below = l.name == "House";
            }
            return house.size() == 4;
        }));
        EXPECT_EQ(house, (std::vector<std::string>{"Door", "Wall", "wall", "Hello"}));

        // A click leaves exactly the part in the Selection, and the 3D view
        // draws its selection box; Ctrl-click adds another.
        click(item("Door").x(), item("Door").y());
        EXPECT_TRUE(waitUntil([&] { return printed("selection Door,\n"); })) << readBytes(home.path + "/out.txt");
        EXPECT_TRUE(item("Door").selected);
        EXPECT_FALSE(item("Wall").selected);
        EXPECT_TRUE(waitUntil([&] { return selectionBoxPixels(title) > 0; }));
        ctrlClick(treeControl, item("Wall"));
        EXPECT_TRUE(waitUntil([&] { return printed("selection Door,Wall,\n"); })) << readBytes(home.path + "/out.txt");
        EXPECT_TRUE(item("Door").selected && item("Wall").selected);
        click(item("Door").x(), item("Door").y());
        EXPECT_TRUE(waitUntil([&] { return item("Door").selected && !item("Wall").selected; }));
    }

    // A second document and back to the first; closing both.
    void checkDocuments(const std::string& title, const std::string& longName) {
        // A new document: the tree shows its data model, without the house.
        vntui({"command", "57600"});
        settle();
        EXPECT_TRUE(waitUntil([&] {
            const std::vector<TreeLine> now = tree();
            if (now.empty() || now.front().name != "Workspace")
                return false;
            for (const TreeLine& l : now)
                if (l.name == "House")
                    return false;
            return true;
        }));
        // Its tab back to the first: the tree is the first place's again.
        ExplorerWindow tabs{};
        for (const ExplorerWindow& w : windows())
            if (w.cls == "VntMdiTabStrip")
                tabs = w;
        click(tabs.left + 60, tabs.top + 10);
        EXPECT_TRUE(waitUntil([&] {
            for (const ExplorerWindow& w : windows())
                if (w.text == title)
                    return true;
            return false;
        }));
        expand("Workspace");
        const std::vector<std::string> first = names(1);
        EXPECT_EQ(std::count(first.begin(), first.end(), "House"), 1);
        EXPECT_EQ(std::count(first.begin(), first.end(), longName), 1);

        // Closing both: the dropped-into place is modified and asks to be
        // saved (answered No); the tree is empty after the second.
        vntui({"command", "57602"});
        ASSERT_TRUE(waitUntil([&] {
            for (const ExplorerWindow& w : windows())
                if (w.cls == "#32770")
                    return true;
            return false;
        })) << "no question before closing the modified place";
        vntui({"key", "n"});
        settle();
        vntui({"command", "57602"});
        settle();
        EXPECT_TRUE(waitUntil([&] { return tree().empty(); }));
    }

    TempFolder home;
    const std::string place = home.path + "/tree_place.vntl";
    std::map<std::string, std::string> environment;
    std::unique_ptr<ExplorerProcess> vantor;
};

TEST_F(ExplorerProgram, ShowsSelectsRenamesDragsAndFollowsTheDocuments) {
    const std::string title = "Vantor - tree_place.vntl";
    // The services with an explorer order, the hidden ones absent.
    const std::vector<std::string> top = names(0);
    EXPECT_EQ(top.front(), "Workspace");
    for (const char* hidden : {"Selection", "ChangeHistoryService", "RunService", "ScriptContext"})
        EXPECT_EQ(std::count(top.begin(), top.end(), hidden), 0) << hidden;

    // The context-menu key with nothing selected opens the selection menu
    // on the tree's centre; Cut is disabled there.
    const ExplorerWindow treeControl = treeWindow();
    const int centreX = (treeControl.left + treeControl.right) / 2;
    const int centreY = (treeControl.top + treeControl.bottom) / 2;
    click(centreX, treeControl.bottom - 20);  // beside the items: the focus, no selection
    EXPECT_EQ(vntui({"command-ui", "57635"}).rfind("enabled 0", 0), 0u);
    std::vector<unsigned long long> before;
    for (const ExplorerWindow& w : windows())
        before.push_back(w.hwnd);
    vntui({"key", "apps"});
    settle();
    const ExplorerWindow* menu = nullptr;
    const std::vector<ExplorerWindow> opened = windows();
    for (const ExplorerWindow& w : opened)
        if (std::find(before.begin(), before.end(), w.hwnd) == before.end() &&
            (w.style & 0x90000000ul) == 0x90000000ul && w.right - w.left > 50 && w.bottom - w.top > 50)
            menu = &w;
    ASSERT_NE(menu, nullptr) << vntui({"windows"});
    EXPECT_TRUE(menu->contains(centreX, centreY)) << menu->left << "," << menu->top << " " << centreX << "," << centreY;
    vntui({"key", "escape"});
    settle();

    ASSERT_NO_FATAL_FAILURE(checkSelection(title, treeControl));

    // F2 and Escape keep the name; F2, a name and Enter rename; a long
    // name stops at 32 characters.
    vntui({"key", "f2"});
    vntui({"key", "x"});
    vntui({"key", "escape"});
    settle();
    EXPECT_TRUE(waitUntil([&] { return item("Door").selected; }));
    vntui({"key", "f2"});
    for (const char* key : {"g", "a", "t", "e", "return"})
        vntui({"key", key});
    settle();
    EXPECT_TRUE(waitUntil([&] { return printed("selection gate,\n"); }));
    vntui({"key", "f2"});
    for (int i = 0; i < 40; ++i)
        vntui({"key", "q"});
    vntui({"key", "return"});
    settle();
    const std::string longName(32, 'q');
    EXPECT_TRUE(waitUntil([&] { return printed("selection " + longName + ",\n"); }));

    // Dragging the part onto the workspace: one undo step "Drop".
    const TreeLine part = item(longName);
    const TreeLine workspace = item("Workspace");
    vntui({"drag", std::to_string(part.x()) + "," + std::to_string(part.y()),
           std::to_string(workspace.x()) + "," + std::to_string(workspace.y())});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Drop\\tCtrl+Z\"\n");
    EXPECT_TRUE(waitUntil([&] {
        TreeLine moved{};
        return find(longName, &moved) && moved.depth == 1;
    }));
    // A model dragged onto its own child moves nothing.
    const TreeLine model = item("House");
    const TreeLine child = item("Wall");
    vntui({"drag", std::to_string(model.x()) + "," + std::to_string(model.y()),
           std::to_string(child.x()) + "," + std::to_string(child.y())});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Drop\\tCtrl+Z\"\n");
    EXPECT_EQ(item("Wall").depth, 2);

    checkDocuments(title, longName);
}

}  // namespace

namespace {

// The bricks place with Brick2 selected by the start-up script, which
// prints every new Name of a brick.
class ExplorerRevealProgram : public ExplorerProgram {
protected:
    void SetUp() override {
        environment = testing_support::studioProgramEnvironment(home.path);
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", home.path + "/bricks.vntl");
        const std::string script = "for _, p in ipairs(workspace:GetChildren()) do p.Changed:connect(function(n) "
                                   "if n == 'Name' then print('renamed ' .. p.Name) end end) end "
                                   "game:GetService('Selection'):Set({workspace.Brick2})";
        vantor = std::make_unique<ExplorerProcess>(
            std::vector<std::string>{VANTOR_PROGRAM, home.path + "/bricks.vntl", "--diagnostics", "-Script", script},
            environment, home.path + "/out.txt", home.path + "/err.txt");
        ASSERT_TRUE(waitUntil([&] {
            TreeLine brick{};
            return find("Brick2", &brick) && brick.selected;
        })) << readBytes(home.path + "/err.txt");
    }
    std::string caption() {
        const std::string grid = vntui({"grid"});
        return grid.substr(0, grid.find('\n'));
    }
};

TEST_F(ExplorerRevealProgram, ARevealedBrickComesWithItsSiblingsAndItsRenameIsOneUndoStep) {
    // The Workspace shows every brick, not the selected one alone.
    std::vector<std::string> bricks;
    EXPECT_TRUE(waitUntil([&] {
        bricks.clear();
        for (const std::string& name : names(1))
            if (name.rfind("Brick", 0) == 0)
                bricks.push_back(name);
        return bricks.size() == 3;
    })) << vntui({"tree"});
    EXPECT_EQ(bricks, (std::vector<std::string>{"Brick1", "Brick2", "Brick3"}));

    // F2, a name and Enter: the Properties caption follows, and one undo
    // step gives the old name back.
    click(item("Brick2").x(), item("Brick2").y());
    vntui({"key", "f2"});
    for (const char* key : {"g", "a", "t", "e", "return"})
        vntui({"key", key});
    settle();
    EXPECT_TRUE(waitUntil([&] { return printed("renamed gate\n"); })) << readBytes(home.path + "/out.txt");
    EXPECT_TRUE(waitUntil([&] { return caption() == "caption \"Part \\\"gate\\\"\""; })) << caption();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Rename\\tCtrl+Z\"\n");
    vntui({"key", "ctrl+z"});
    EXPECT_TRUE(waitUntil([&] { return printed("renamed Brick2\n"); })) << readBytes(home.path + "/out.txt");
    EXPECT_TRUE(waitUntil([&] { return caption() == "caption \"Part \\\"Brick2\\\"\""; })) << caption();
    TreeLine renamed{};
    EXPECT_TRUE(waitUntil([&] { return find("Brick2", &renamed); })) << vntui({"tree"});
}

}  // namespace
