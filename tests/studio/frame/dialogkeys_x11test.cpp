// The studio's keys typed through the X server with a window manager, as a
// builder types them while the view has the keyboard: every dialog takes
// the keys from its first frame and gives them back when it closes, a key
// runs its command once, a command that its own rule disables records
// nothing, and Insert Object works again with the part it inserted
// selected.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/FileMenuByMouse.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the studio's X11 sources share unity batches.
namespace dialog_keys {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::XTestInput;
using Process = testing_support::ChildProcess;
using Shown = testing_support::ListedWindow;

class StudioKeys : public testing::Test {
protected:
    StudioKeys() : environment(testing_support::studioProgramEnvironment(home.path)) {}

    void TearDown() override {
        if (vantor)
            vantor->terminate();
    }

    // Starts the studio (on a copy of the bricks place unless `withPlace`
    // is false) and waits for its frame.
    bool startStudio(bool withPlace) {
        std::vector<std::string> arguments{VANTOR_PROGRAM};
        if (withPlace) {
            std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
            arguments.push_back(place);
        }
        arguments.push_back("--diagnostics");
        vantor = std::make_unique<Process>(arguments, environment, home.path + "/out.txt", home.path + "/err.txt");
        if (!waitUntil([&] { return find([](const Shown& w) { return w.cls == "MDICLIENT"; }) != nullptr; }))
            return false;
        vntui({"wait-idle", "10000"});
        return true;
    }

    std::string err() const { return readBytes(home.path + "/err.txt"); }
    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
    }
    static bool waitUntil(const std::function<bool()>& done) { return testing_support::waitUntil(done); }

    std::unique_ptr<Shown> find(const std::function<bool(const Shown&)>& wanted) {
        for (const Shown& w : testing_support::parseWindowList(vntui({"windows"})))
            if (wanted(w))
                return std::make_unique<Shown>(w);
        return nullptr;
    }
    bool dialogShows(const std::string& title) {
        return find([&](const Shown& w) { return w.cls == "#32770" && w.text == title; }) != nullptr;
    }
    bool commandShows(const std::string& id, const std::string& state) {
        return waitUntil([&] { return vntui({"command-ui", id}) == state; });
    }
    // The first line of `vntui grid`: what the Properties pane shows.
    std::string caption() {
        const std::string grid = vntui({"grid"});
        return grid.substr(0, grid.find('\n'));
    }

    // A click on the view: the game window takes the keyboard.
    bool clickTheView() {
        const auto game = find([](const Shown& w) { return w.text == "Vantor" && w.id == 1; });
        return game && input.click((game->rect[0] + game->rect[2]) / 2, game->rect[1] + 12);
    }

    // Clicks the tool bar button of the command.
    bool clickButton(const std::string& id) {
        std::istringstream lines(vntui({"bars", "--controls"}));
        const std::regex line("control " + id + R"( type=\S+ rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))");
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            if (std::regex_search(text, m, line))
                return input.click((std::stoi(m[1]) + std::stoi(m[3])) / 2, (std::stoi(m[2]) + std::stoi(m[4])) / 2);
        }
        return false;
    }

    // Opens the File menu with a click on the menu bar and picks the item
    // by its underlined letter.
    bool fileMenu(char letter) {
        return testing_support::chooseFromFileMenu(
            input, [&] { return vntui({"windows"}); }, letter);
    }

    // The Explorer's items of that name.
    int explorerItems(const std::string& name) {
        std::istringstream lines(vntui({"tree"}));
        int count = 0;
        for (std::string text; std::getline(lines, text);)
            count += text.rfind("item \"" + name + "\" ", 0) == 0 ? 1 : 0;
        return count;
    }

    TempFolder home;
    const std::string place = home.path + "/bricks.vntl";
    std::map<std::string, std::string> environment;
    std::unique_ptr<Process> vantor;
    XTestInput input;
};

const char kUndoInsert[] = "enabled 1 checked 0 text \"&Undo Insert Object\\tCtrl+Z\"\n";
const char kRedoInsert[] = "enabled 1 checked 0 text \"&Redo Insert Object\\tCtrl+Y\"\n";
const char kUndoDelete[] = "enabled 1 checked 0 text \"&Undo Delete\\tCtrl+Z\"\n";
const char kRedoDelete[] = "enabled 1 checked 0 text \"&Redo Delete\\tCtrl+Y\"\n";

// Each dialog opened while the view has the keyboard, by key, menu or tool
// bar: what is typed next shows in its field (one dialog opens, on top),
// its closing key closes it, and the key after that reaches the view again.
TEST_F(StudioKeys, EveryDialogHasTheKeysFromItsFirstFrameAndGivesThemBack) {
    ASSERT_TRUE(input.ready()) << input.problem();
    ASSERT_TRUE(startStudio(true)) << err();
    struct Row {
        const char* what;
        std::function<bool()> open;
        const char* title;
        const char* typed;  // or none
        const char* field;  // the control line the typed text shows in, or none
        const char* close;
    };
    // Insert Object first, while nothing is selected (it takes one target);
    // the others with every part selected, so that Delete, the key after
    // them, shows that it reached the view.
    const std::vector<Row> rows = {
        {"Insert Object by Alt+I, O", [&] { return input.keys("alt+i") && input.keys("o"); }, "Insert Object", "Part",
         nullptr, "Return"},
        {"Open by Ctrl+O", [&] { return input.keys("ctrl+o"); }, "Open", "abc", "control 1152 EDIT", "Escape"},
        {"Open by the tool bar", [&] { return clickButton("57601"); }, "Open", "abc", "control 1152 EDIT", "Escape"},
        {"Save As by the File menu", [&] { return fileMenu('a'); }, "Save As", "xyz", "control 1152 EDIT", "Escape"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const bool insert = std::string(row.title) == "Insert Object";
        ASSERT_TRUE(clickTheView());
        if (!insert) {
            ASSERT_TRUE(input.keys("ctrl+a"));
            ASSERT_TRUE(waitUntil([&] { return caption().find("items") != std::string::npos; })) << caption();
        }
        ASSERT_TRUE(row.open());
        ASSERT_TRUE(waitUntil([&] { return dialogShows(row.title); })) << err();
        if (row.typed)
            ASSERT_TRUE(input.type(row.typed));
        if (row.field) {
            const std::string shown = std::string(row.field) + " \"" + row.typed + "\"";
            EXPECT_TRUE(waitUntil([&] { return vntui({"dialog"}).find(shown) != std::string::npos; }))
                << vntui({"dialog"});
        }
        ASSERT_TRUE(input.keys(row.close));
        ASSERT_TRUE(waitUntil([&] { return !dialogShows(row.title); })) << "a second dialog stayed open";
        // The key after the dialog reaches the view: Ctrl+Z takes the
        // inserted part back; Delete deletes the parts (and Ctrl+Z brings
        // them back for the next row).
        if (insert) {
            ASSERT_TRUE(commandShows("57643", kUndoInsert));
            ASSERT_TRUE(input.keys("ctrl+z"));
            EXPECT_TRUE(commandShows("57644", kRedoInsert));
        } else {
            ASSERT_TRUE(input.keys("Delete"));
            ASSERT_TRUE(commandShows("57643", kUndoDelete));
            ASSERT_TRUE(input.keys("ctrl+z"));
            ASSERT_TRUE(commandShows("57644", kRedoDelete));
        }
    }
}

// Duplicate is enabled only with a selection: Ctrl+D with nothing selected
// records nothing; with the parts selected it copies them, and Ctrl+Z
// takes the copy back.
TEST_F(StudioKeys, CtrlDDuplicatesOnlyASelectionAndOnce) {
    ASSERT_TRUE(input.ready()) << input.problem();
    ASSERT_TRUE(startStudio(true)) << err();
    ASSERT_TRUE(clickTheView());
    const std::string undoBefore = vntui({"command-ui", "57643"});
    ASSERT_TRUE(input.keys("ctrl+d"));
    // Keys arrive in order: once Ctrl+A has selected, Ctrl+D was handled.
    ASSERT_TRUE(input.keys("ctrl+a"));
    ASSERT_TRUE(waitUntil([&] { return caption().find("items") != std::string::npos; })) << caption();
    EXPECT_EQ(vntui({"command-ui", "57643"}), undoBefore);

    ASSERT_TRUE(input.keys("ctrl+d"));
    ASSERT_TRUE(commandShows("57643", "enabled 1 checked 0 text \"&Undo Duplicate\\tCtrl+Z\"\n"));
    ASSERT_TRUE(input.keys("ctrl+z"));
    EXPECT_TRUE(commandShows("57644", "enabled 1 checked 0 text \"&Redo Duplicate\\tCtrl+Y\"\n"));
}

// The pane keys of the key table: F6 and Tab move the keyboard from the
// view to the first pane (the Explorer's tree), Shift+F6 and Shift+Tab
// bring it back to the view: the next key typed goes there.
TEST_F(StudioKeys, F6AndTabMoveTheKeyboardBetweenTheViewAndThePanes) {
    ASSERT_TRUE(input.ready()) << input.problem();
    ASSERT_TRUE(startStudio(true)) << err();
    struct Row {
        const char* what;
        std::vector<std::string> keys;
        bool inTheExplorer;
    };
    const std::vector<Row> rows = {
        {"F6 goes to the Explorer", {"F6"}, true},
        {"Tab goes to the Explorer", {"Tab"}, true},
        {"Shift+F6 comes back to the view", {"F6", "shift+F6"}, false},
        {"Shift+Tab comes back to the view", {"Tab", "shift+Tab"}, false},
    };
    // The class of the first window the key went down in since the log
    // was cleared, as the message log shows it; empty until it has.
    const auto keyWentTo = [&](const std::string& vk) {
        const std::regex down(R"(^\s*WM_KEYDOWN (\S+) )" + vk + " ");
        std::istringstream lines(vntui({"log"}));
        std::smatch m;
        for (std::string text; std::getline(lines, text);)
            if (std::regex_search(text, m, down))
                return m[1].str();
        return std::string();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The click gives the view the keyboard: Ctrl, typed next, goes
        // down in the game's window.
        vntui({"log", "--clear"});
        ASSERT_TRUE(clickTheView());
        ASSERT_TRUE(input.keys("Control_L"));
        std::string where;
        ASSERT_TRUE(waitUntil([&] { return !(where = keyWentTo("0x11")).empty(); }));
        ASSERT_NE(where, "SysTreeView32");
        vntui({"log", "--clear"});
        for (const std::string& key : row.keys)
            ASSERT_TRUE(input.keys(key));
        ASSERT_TRUE(input.keys("End"));
        ASSERT_TRUE(waitUntil([&] { return !(where = keyWentTo("0x23")).empty(); }));
        EXPECT_EQ(where == "SysTreeView32", row.inTheExplorer) << where;
    }
}

// Without a file, Insert > Object, "Part", Enter twice over: the second
// part goes beside the first (a part takes no part), with no failure.
TEST_F(StudioKeys, InsertObjectTwiceInsertsTwoParts) {
    ASSERT_TRUE(input.ready()) << input.problem();
    ASSERT_TRUE(startStudio(false)) << err();
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(input.keys("alt+i"));
        ASSERT_TRUE(input.keys("o"));
        ASSERT_TRUE(waitUntil([&] { return dialogShows("Insert Object"); })) << err();
        ASSERT_TRUE(input.type("Part"));
        ASSERT_TRUE(input.keys("Return"));
        ASSERT_TRUE(waitUntil([&] { return !dialogShows("Insert Object"); }));
        ASSERT_TRUE(commandShows("57643", kUndoInsert)) << err();
        ASSERT_TRUE(waitUntil([&] { return caption().rfind("caption \"Part \\\"", 0) == 0; })) << caption();
    }
    // Both new parts are in the Workspace, under their class's name.
    EXPECT_TRUE(waitUntil([&] { return explorerItems("Instance") == 2; })) << vntui({"tree"});
    EXPECT_EQ(err().find("Failed to insert"), std::string::npos) << err();
    EXPECT_EQ(find([](const Shown& w) { return w.cls == "#32770"; }), nullptr);
}

}  // namespace
}  // namespace dialog_keys
