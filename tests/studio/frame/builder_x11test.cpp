// A builder's first hour with the studio, typed and clicked through the X
// server (its test extension, as a user's keyboard and mouse) and read back
// through the diagnostics channel: keys reach the studio wherever the focus
// was, closing a place never crashes, a crash dump never wedges the next
// start, every place undoes its edits, and Reset keeps the builder's
// history, Explorer and editors usable.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/FileMenuByMouse.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words it uses.
#include "support/SecondStart.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Its own namespace: the studio's X11 sources share unity batches.
namespace first_hour {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::XTestInput;
using Process = testing_support::ChildProcess;

// A window the program lists: handle, class, text, parent, rectangle on
// the screen (left, top, right, bottom).
using Shown = testing_support::ListedWindow;

// A screen point as vntui and the input take it.
std::pair<int, int> centreOf(const int (&r)[4]) { return {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2}; }

// Where a world point shows in the game window through the camera the
// bricks place saves: at (0, 5, 5), looking at (0, 0, -5), with the 60
// degree vertical field of view of both renderers. Its right axis is
// (1, 0, 0), its up axis (0, c, -s), it looks along (0, -s, -c).
std::pair<int, int> shownByTheBricksCamera(const int (&rect)[4], double x, double y, double z) {
    const double c = 0.894427180, s = 0.447213590;
    const double oy = y - 5.0, oz = z - 5.0;
    const double depth = -s * oy - c * oz;
    const double width = rect[2] - rect[0], height = rect[3] - rect[1];
    const double halfHeight = depth * std::tan(3.14159265358979 / 6.0);
    const double sx = x / (halfHeight * width / height);
    const double sy = (c * oy - s * oz) / halfHeight;
    return {rect[0] + int(std::lround((1.0 + sx) * width / 2.0)),
            rect[1] + int(std::lround((1.0 - sy) * height / 2.0))};
}

// The named parts' CFrame elements of a saved place.
std::map<std::string, std::string> savedParts(const std::string& place) {
    std::map<std::string, std::string> found;
    const std::regex item(
        R"re(<CoordinateFrame name="CFrame">([\s\S]*?)</CoordinateFrame>[\s\S]*?<string name="Name">([^<]*)</string>)re");
    const std::string text = readBytes(place);
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it)
        found[(*it)[2]] = (*it)[1];
    return found;
}

class BuilderStudio : public testing::Test {
protected:
    BuilderStudio() : environment(testing_support::studioProgramEnvironment(home.path)) {}

    void TearDown() override {
        if (vantor)
            vantor->terminate();
    }

    // Starts the studio with the diagnostics channel and waits for its
    // frame; false when it never shows.
    bool startStudio(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), VANTOR_PROGRAM);
        arguments.push_back("--diagnostics");
        vantor = std::make_unique<Process>(arguments, environment, home.path + "/out.txt", home.path + "/err.txt");
        if (!waitUntil([&] { return find([](const Shown& w) { return w.cls == "MDICLIENT"; }) != nullptr; }, 90))
            return false;
        settle();
        return true;
    }

    std::string err() const { return readBytes(home.path + "/err.txt"); }

    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
    }
    void settle() { vntui({"wait-idle", "10000"}); }
    static bool waitUntil(const std::function<bool()>& done, int seconds = 60) {
        return testing_support::waitUntil(done, seconds);
    }
    // Insert > Object... (the class the settings name), Return in its
    // dialog, then Ctrl+Z: the insert is undone and can be redone.
    void insertThenUndo() {
        const auto frame = find([](const Shown& w) { return w.cls == "MDICLIENT"; });
        ASSERT_NE(frame, nullptr);
        vntui({"post", frame->parent, "0x111", "32895", "0"});
        ASSERT_TRUE(waitUntil([&] {
            return find([](const Shown& w) { return w.cls == "#32770" && w.text == "Insert Object"; }) != nullptr;
        }));
        input.keys("Return");
        ASSERT_TRUE(commandShows("57643", "enabled 1 checked 0 text \"&Undo Insert Object\\tCtrl+Z\"\n"));
        input.keys("ctrl+z");
        EXPECT_TRUE(commandShows("57644", "enabled 1 checked 0 text \"&Redo Insert Object\\tCtrl+Y\"\n"));
    }

    // Waits until the command's state line is the one given.
    bool commandShows(const std::string& id, const std::string& state) {
        return waitUntil([&] { return vntui({"command-ui", id}) == state; });
    }

    std::vector<Shown> windows() { return testing_support::parseWindowList(vntui({"windows"})); }
    // The first window that passes the test, as listed now; null when none.
    std::unique_ptr<Shown> find(const std::function<bool(const Shown&)>& wanted) {
        for (const Shown& w : windows())
            if (wanted(w))
                return std::make_unique<Shown>(w);
        return nullptr;
    }
    std::unique_ptr<Shown> gameWindow() {
        return find([](const Shown& w) { return w.text == "Vantor" && w.id == 1; });
    }

    // The centre of the Explorer's item of that name, as `vntui tree`
    // lists it; (-1, -1) when it shows none.
    std::pair<int, int> explorerItem(const std::string& name) {
        std::istringstream lines(vntui({"tree"}));
        const std::regex line(
            R"re(item "([^"]*)" depth=\d+ selected=\d expanded=\d rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            if (std::regex_search(text, m, line) && m[1] == name)
                return centreOf({std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
        }
        return {-1, -1};
    }
    void click(const std::pair<int, int>& point) { input.click(point.first, point.second); }
    // The Explorer's item lines without their rectangles: names, depths,
    // selection and expansion, top to bottom.
    std::string explorerOrder() { return std::regex_replace(vntui({"tree"}), std::regex(R"( selected=\d.*)"), ""); }

    // Opens the File menu with a click on the menu bar and picks the item
    // by its underlined letter, as a user does.
    bool fileMenu(char letter) {
        return testing_support::chooseFromFileMenu(
            input, [&] { return vntui({"windows"}); }, letter);
    }

    // Whether the program still runs: it answers and has not ended.
    bool running() { return vantor && vantor->wait(std::chrono::seconds(0)) == -1 && !windows().empty(); }

    TempFolder home;
    std::map<std::string, std::string> environment;
    std::unique_ptr<Process> vantor;
    XTestInput input;
};

// Keys go wherever the X keyboard focus is: after the focus has been in
// a pane, a click back in the view must leave it with the studio's own
// window, not with the renderer's window that fills the view.
TEST_F(BuilderStudio, KeysReachTheStudioAfterTheExplorerHadTheFocus) {
    ASSERT_TRUE(input.ready()) << input.problem();
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    const std::map<std::string, std::string> original = savedParts(place);
    ASSERT_EQ(original.size(), 3u);
    ASSERT_TRUE(startStudio({place})) << err();
    const auto game = gameWindow();
    ASSERT_NE(game, nullptr);
    // The grey brick in the middle, at the centre of its top face.
    const std::pair<int, int> brick = shownByTheBricksCamera(game->rect, 0.0, 1.2, 0.0);
    const auto caption = [&] {
        const std::string grid = vntui({"grid"});
        return grid.substr(0, grid.find('\n'));
    };
    const auto selected = [&] { return caption().find("Brick1") != std::string::npos; };
    click(brick);
    ASSERT_TRUE(waitUntil(selected)) << caption();
    const std::pair<int, int> workspace = explorerItem("Workspace");
    ASSERT_GE(workspace.first, 0) << vntui({"tree"});
    click(workspace);
    ASSERT_TRUE(waitUntil([&] { return caption().find("Workspace") != std::string::npos; })) << caption();
    click(brick);
    ASSERT_TRUE(waitUntil(selected)) << caption();

    input.keys("Delete");
    EXPECT_TRUE(commandShows("57643", "enabled 1 checked 0 text \"&Undo Delete\\tCtrl+Z\"\n"));
    input.keys("ctrl+s");
    EXPECT_TRUE(waitUntil([&] { return savedParts(place).size() == 2u; })) << readBytes(place);
    input.keys("ctrl+z");
    EXPECT_TRUE(commandShows("57644", "enabled 1 checked 0 text \"&Redo Delete\\tCtrl+Y\"\n"));
    input.keys("ctrl+s");
    EXPECT_TRUE(waitUntil([&] { return savedParts(place) == original; })) << readBytes(place);
}

// A copy of the bricks place, started with a script "Builder" in its world.
const char kAddAScript[] =
    "local s = Instance.new('Script') s.Name = 'Builder' s.Source = 'print(1)' s.Parent = workspace";

class BuilderPlace : public BuilderStudio {
protected:
    void SetUp() override {
        ASSERT_TRUE(input.ready()) << input.problem();
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
        ASSERT_TRUE(startStudio({place, "-Script", kAddAScript})) << err();
    }

    // The place's document window and the other one (an editor, a report).
    std::unique_ptr<Shown> placeWindow() {
        return find([](const Shown& w) { return w.text == "bricks.vntl" && w.id >= 65280; });
    }
    std::unique_ptr<Shown> otherDocumentWindow() {
        return find([](const Shown& w) { return w.text != "bricks.vntl" && w.id >= 65281 && w.id < 65300; });
    }
    // Clicks the place's tab, the first of the document tabs.
    bool clickThePlacesTab() {
        const auto strip = find([](const Shown& w) { return w.cls == "VntMdiTabStrip"; });
        if (!strip)
            return false;
        input.click(strip->rect[0] + 50, strip->rect[1] + 12);
        return waitUntil([&] {
            return find([](const Shown& w) { return w.parent == "0x0" && w.text == "Vantor - bricks.vntl"; }) !=
                   nullptr;
        });
    }

    const std::string place = home.path + "/bricks.vntl";
};

// File > Close of the place while a script editor's window was just
// active, with the Report pane following the active place: the studio goes
// on with its frame, ready for the next place.
TEST_F(BuilderPlace, FileCloseAfterAScriptEditorKeepsTheStudioRunning) {
    vntui({"command", "33011"});
    vntui({"editor", "--open", "Builder"});
    ASSERT_TRUE(waitUntil([&] { return otherDocumentWindow() != nullptr; })) << err();
    ASSERT_TRUE(clickThePlacesTab());
    ASSERT_TRUE(fileMenu('c'));
    // A question whether to save the place is answered No.
    EXPECT_TRUE(waitUntil([&] {
        if (find([](const Shown& w) { return w.cls == "#32770"; }))
            input.keys("n");
        return placeWindow() == nullptr;
    })) << err();
    // The idle updates of the bars and panes run over the frame without
    // the place.
    settle();
    settle();
    EXPECT_TRUE(running()) << err();
    EXPECT_NE(find([](const Shown& w) { return w.cls == "MDICLIENT"; }), nullptr);
}

// Run, then Reset: the Explorer lists the place as before, the script
// editor stays open, and the first edit after it can be undone.
TEST_F(BuilderPlace, ResetKeepsTheExplorerTheEditorsAndAnUndoableFirstEdit) {
    std::ofstream(home.path + "/config/Vantor/registry.reg", std::ios::app)
        << "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\InsertObject]\n\"ClassName\"=\"Part\"\n";
    // The Explorer fills in timed steps: its Workspace is waited for.
    ASSERT_TRUE(waitUntil([&] { return explorerItem("Workspace").first >= 0; })) << vntui({"tree"});
    click(explorerItem("Workspace"));
    input.keys("Right");
    ASSERT_TRUE(waitUntil([&] { return explorerItem("Builder").first >= 0; })) << vntui({"tree"});
    const std::string order = explorerOrder();
    vntui({"editor", "--open", "Builder"});
    ASSERT_TRUE(waitUntil([&] { return otherDocumentWindow() != nullptr; })) << err();
    ASSERT_TRUE(clickThePlacesTab());
    vntui({"command", "32966"});
    ASSERT_TRUE(commandShows("32968", "enabled 1 checked 0 text \"\"\n"));
    vntui({"command", "32968"});
    ASSERT_TRUE(commandShows("32968", "enabled 0 checked 0 text \"\"\n"));
    settle();
    EXPECT_EQ(explorerOrder(), order);
    EXPECT_NE(otherDocumentWindow(), nullptr) << "the script editor closed";

    // Insert > Object... with Part chosen, then Ctrl+Z.
    ASSERT_TRUE(clickThePlacesTab());
    insertThenUndo();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(commandShows("57643", "enabled 0 checked 0 text \"&Undo \\tCtrl+Z\"\n"));
    EXPECT_EQ(explorerOrder(), order);
}

// A place started without a file undoes its first insert.
TEST_F(BuilderStudio, ANewPlaceUndoesItsFirstInsert) {
    ASSERT_TRUE(input.ready()) << input.problem();
    std::ofstream(home.path + "/config/Vantor/registry.reg", std::ios::app)
        << "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\InsertObject]\n\"ClassName\"=\"Part\"\n";
    ASSERT_TRUE(startStudio({})) << err();
    insertThenUndo();
}

// A dump an earlier run left, and no server: the studio starts with no
// question waiting, says the report is kept, and File > Exit ends it.
TEST_F(BuilderStudio, ACrashDumpWithoutAServerNeverWedgesTheStart) {
    ASSERT_TRUE(input.ready()) << input.problem();
    std::filesystem::create_directories(home.path + "/data/Vantor/logs");
    std::ofstream(home.path + "/data/Vantor/logs/log_1a2b3 0.1.0.0.dmp") << "VANTOR CRASH DUMP 1\n";
    ASSERT_TRUE(startStudio({})) << err();
    ASSERT_TRUE(waitUntil([&] { return err().find("until a server address is set") != std::string::npos; })) << err();
    EXPECT_EQ(find([](const Shown& w) { return w.cls == "#32770"; }), nullptr);
    EXPECT_EQ(vntui({"command-ui", "57665"}), "enabled 1 checked 0 text \"\"\n");
    const std::vector<std::string> left = testing_support::shownBars(vntui({"bars", "--controls"}));
    ASSERT_TRUE(fileMenu('x'));
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_TRUE(std::filesystem::exists(home.path + "/data/Vantor/logs/log_1a2b3 0.1.0.0.dmp"));
    // File > Exit wrote the layout file: the next start shows the bars as
    // left, drawn as their commands enable them.
    for (const std::string& problem :
         testing_support::secondStartProblems(VANTOR_PROGRAM, home.path, environment, left))
        ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace first_hour
