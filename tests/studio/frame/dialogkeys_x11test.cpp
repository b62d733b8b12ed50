// The studio's keys typed through the X server with a window manager, as a
// builder types them while the view has the keyboard: every dialog takes
// the keys from its first frame and gives them back when it closes, a key
// runs its command once, a command that its own rule disables records
// nothing, and Insert Object works again with the part it inserted
// selected.
#include "support/StudioCase.h"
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

using Shown = testing_support::ListedWindow;

class StudioKeys : public testing_support::StudioCase {
protected:
    // Starts the studio (on a copy of the bricks place unless `withPlace`
    // is false) and waits for its frame.
    bool startStudio(bool withPlace, const std::string& script = "") {
        std::vector<std::string> arguments{VANTOR_PROGRAM};
        if (withPlace) {
            std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
            arguments.push_back(place);
        }
        arguments.push_back("--diagnostics");
        if (!script.empty())
            arguments.insert(arguments.end(), {"-Script", script});
        return startWith(arguments);
    }

    bool commandShows(const std::string& id, const std::string& state) {
        return waitUntil([&] { return vntui({"command-ui", id}) == state; });
    }

    // A click on the view's sky, below the game's own menu bar (whose
    // Exit closes the place): the game window takes the keyboard.
    bool clickTheView() {
        const auto game = find([](const Shown& w) { return w.text == "Vantor" && w.id == 1; });
        return game && input.click((game->rect[0] + game->rect[2]) / 2, game->rect[1] + 60);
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

    const std::string place = home.path + "/bricks.vntl";
};

const char kUndoInsert[] = "enabled 1 checked 0 text \"&Undo Insert Object\\tCtrl+Z\"\n";
const char kRedoInsert[] = "enabled 1 checked 0 text \"&Redo Insert Object\\tCtrl+Y\"\n";
const char kUndoDelete[] = "enabled 1 checked 0 text \"&Undo Delete\\tCtrl+Z\"\n";
const char kRedoDelete[] = "enabled 1 checked 0 text \"&Redo Delete\\tCtrl+Y\"\n";

// A table of the studio's modal dialogs, each opened while the view (or a
// script editor) has the keyboard, by its key, its menu or its tool bar.
class StudioDialogs : public StudioKeys {
protected:
    // One dialog of a row: `marker`, a part of `vntui dialog`, says it is
    // the one the user answers now; `typed` goes in at once (or none),
    // and `shows` is what the dialog comes to show then (or none); `close`
    // answers it: a key, or "click ID" for a click on its control.
    struct Step {
        const char* marker;
        const char* typed;
        const char* shows;
        const char* close;
    };
    // What the key after the dialog must do where the focus returned.
    enum class After {
        UndoInsert,  // Ctrl+Z in the view takes the inserted part back
        Delete,      // Delete in the view deletes the selected parts (Ctrl+Z brings them back)
        UndoDelete,  // Ctrl+Z in the view brings back the parts deleted before the dialog
        Editor,      // text typed goes into the script editor
    };
    struct Row {
        const char* what;
        std::function<bool()> open;
        std::vector<Step> steps;
        After after;
    };

    // The class of the first window a key (its virtual-key code, as the
    // message log writes it) went down in since the log was cleared; empty
    // until it has.
    std::string keyWentTo(const std::string& vk) {
        const std::regex down(R"(^\s*WM_KEYDOWN (\S+) )" + vk + " ");
        std::istringstream lines(vntui({"log"}));
        std::smatch m;
        for (std::string text; std::getline(lines, text);)
            if (std::regex_search(text, m, down))
                return m[1].str();
        return std::string();
    }
    // Types the key; the window its first key (`vk`, a modifier's for a
    // chord: an accelerator's own key is not dispatched) went down in.
    std::string pressIn(const std::string& key, const std::string& vk) {
        vntui({"log", "--clear"});
        std::string where;
        if (input.keys(key))
            waitUntil([&] { return !(where = keyWentTo(vk)).empty(); });
        return where;
    }

    // Opens the menu bar's `index`th menu (0 for File) with a click and
    // picks the item by its underlined letter.
    bool fromMenu(int index, const std::string& title, char letter) {
        std::istringstream lines(vntui({"bars", "--controls"}));
        const std::regex popup(R"(control 0 type=popup rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))");
        int seen = 0;
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            if (!std::regex_search(text, m, popup) || seen++ != index)
                continue;
            return input.click((std::stoi(m[1]) + std::stoi(m[3])) / 2, (std::stoi(m[2]) + std::stoi(m[4])) / 2) &&
                   waitUntil([&] { return find([&](const Shown& w) { return w.text == title; }) != nullptr; }) &&
                   input.keys(std::string(1, letter));
        }
        return false;
    }

    // A click on the centre of the dialog's control.
    bool clickControl(const std::string& id) {
        const std::string lines = vntui({"dialog"});
        std::smatch m;
        const std::regex control("control " + id + R"( \S+ "[^"]*" rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))");
        return std::regex_search(lines, m, control) &&
               input.click((std::stoi(m[1]) + std::stoi(m[3])) / 2, (std::stoi(m[2]) + std::stoi(m[4])) / 2);
    }

    // Opens the script editor on the script: a click on the Workspace in
    // the Explorer, Right to show its children, a double-click on it; then
    // gives the editor the keyboard.
    bool openEditor(const std::string& name) {
        const auto item = [&](const std::string& label, int* x, int* y) {
            std::istringstream lines(vntui({"tree"}));
            const std::regex line("item \"" + label + R"(" .* rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))");
            for (std::string text; std::getline(lines, text);) {
                std::smatch m;
                if (std::regex_search(text, m, line)) {
                    *x = (std::stoi(m[1]) + std::stoi(m[3])) / 2;
                    *y = (std::stoi(m[2]) + std::stoi(m[4])) / 2;
                    return true;
                }
            }
            return false;
        };
        int x = 0, y = 0;
        if (!item("Workspace", &x, &y) || !input.click(x, y) || !input.keys("Right") ||
            !waitUntil([&] { return item(name, &x, &y); }) || !input.doubleClick(x, y))
            return false;
        if (!waitUntil([&] { return vntui({"editor"}).rfind("caption " + name + "\n", 0) == 0; })) {
            ADD_FAILURE() << "no editor after a double-click at " << x << "," << y << "\n" << vntui({"tree"});
            return false;
        }
        // A click in its text gives it the keyboard: what is typed then
        // goes in.
        const auto area = find([](const Shown& w) { return w.cls == "MDICLIENT"; });
        return area && input.click((area->rect[0] + area->rect[2]) / 2, (area->rect[1] + area->rect[3]) / 2) &&
               input.type("zq0") && waitUntil([&] { return editorText().find("zq0") != std::string::npos; });
    }
    std::string editorText() {
        const std::string shown = vntui({"editor"});
        const std::size_t at = shown.find("\ntext\n");
        return at == std::string::npos ? std::string() : shown.substr(at + 6);
    }

    // Answers the row's dialogs; false (with the failure recorded) when one
    // does not show or does not take what is typed or its closing key.
    bool answer(const Row& row) {
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.marker);
            std::string shown;
            const auto shows = [&](const char* part) {
                return waitUntil([&] { return (shown = vntui({"dialog"})).find(part) != std::string::npos; });
            };
            if (!shows(step.marker)) {
                ADD_FAILURE() << "the dialog did not show: " << shown << "\nwindows:\n" << vntui({"windows"}) << err();
                return false;
            }
            // The message log shows where the typed keys went when they miss.
            if (step.typed)
                vntui({"log", "--clear"});
            if (step.typed && (!input.type(step.typed) || (step.shows && !shows(step.shows)))) {
                ADD_FAILURE() << "the typed text did not reach the dialog: " << shown << "\nmessages:\n"
                              << vntui({"log"});
                return false;
            }
            const std::string close = step.close;
            if (!(close.rfind("click ", 0) == 0 ? clickControl(close.substr(6)) : input.keys(close))) {
                ADD_FAILURE() << "could not answer the dialog with " << close;
                return false;
            }
        }
        // Every dialog closed (a second copy of one would stay).
        return waitUntil([&] { return find([](const Shown& w) { return w.cls == "#32770"; }) == nullptr; });
    }

    // The key after the dialog reached the window the focus returned to.
    void checkAfter(After after, const std::string& viewClass, const std::string& mark) {
        switch (after) {
        case After::UndoInsert:
            ASSERT_TRUE(commandShows("57643", kUndoInsert));
            EXPECT_EQ(pressIn("ctrl+z", "0x11"), viewClass);
            EXPECT_TRUE(commandShows("57644", kRedoInsert));
            break;
        case After::Delete:
            EXPECT_EQ(pressIn("Control_L", "0x11"), viewClass);
            ASSERT_TRUE(input.keys("Delete"));
            ASSERT_TRUE(commandShows("57643", kUndoDelete));
            ASSERT_TRUE(input.keys("ctrl+z"));
            ASSERT_TRUE(commandShows("57644", kRedoDelete));
            break;
        case After::UndoDelete:
            EXPECT_EQ(pressIn("ctrl+z", "0x11"), viewClass);
            ASSERT_TRUE(commandShows("57644", kRedoDelete));
            break;
        case After::Editor:
            ASSERT_TRUE(input.type(mark));
            EXPECT_TRUE(waitUntil([&] { return editorText().find(mark) != std::string::npos; })) << editorText();
            break;
        }
    }
};

// Each dialog opened while the view or a script editor has the keyboard,
// by key, menu or tool bar: what is typed at once, before the window
// manager has moved the X focus, shows in its field or its key acts (one
// dialog opens, on top); its closing key or click closes it, and the key
// after that reaches the window that had the keyboard before. One start
// of the studio for the whole table; each row leaves the place as it was.
TEST_F(StudioDialogs, EveryDialogHasTheKeysFromItsFirstFrameAndGivesThemBack) {
    ASSERT_TRUE(input.ready()) << input.problem();
    // The script is a step of its own: undoing a later step keeps it.
    ASSERT_TRUE(startStudio(true, "local s = Instance.new('Script') s.Name = 'Hello' s.Source = 'print(\"hi\")' "
                                  "s.Parent = workspace game:GetService('ChangeHistoryService'):SetWaypoint('Script')"))
        << err();
    const Step insert{"dialog \"Insert Object\"", "Part", nullptr, "Return"};
    const Step open{"dialog \"Open\"", "abc", "control 1152 EDIT \"abc\"", "Escape"};
    const Step printSetup{"dialog \"Print Setup\"", nullptr, nullptr, "Escape"};
    const Step customise{"dialog \"Customize\"", nullptr, nullptr, "Escape"};
    // Insert Object first, while nothing is selected (it takes one
    // target); the view's others with every part selected, so that
    // Delete, the key after them, shows that it reached the view.
    const std::vector<Row> viewRows = {
        {"Insert Object by Alt+I, O",
         [&] { return input.keys("alt+i") && input.keys("o"); },
         {insert},
         After::UndoInsert},
        {"Open by Ctrl+O", [&] { return input.keys("ctrl+o"); }, {open}, After::Delete},
        {"Open by the tool bar", [&] { return clickButton("57601"); }, {open}, After::Delete},
        {"Open by the File menu, closed by a click on Cancel",
         [&] { return fromMenu(0, "File", 'o'); },
         {{"dialog \"Open\"", "abc", "control 1152 EDIT \"abc\"", "click 2"}},
         After::Delete},
        {"Open of a missing file, its error box, then Open again",
         [&] { return input.keys("ctrl+o"); },
         {{"dialog \"Open\"", "nothere", "control 1152 EDIT \"nothere\"", "Return"},
          {"was not found", nullptr, nullptr, "Return"},
          {"control 1152 EDIT", "xyz", "control 1152 EDIT \"xyz\"", "Escape"}},
         After::Delete},
        {"Save As by the File menu",
         [&] { return fromMenu(0, "File", 'a'); },
         {{"dialog \"Save As\"", "xyz", "control 1152 EDIT \"xyz\"", "Escape"}},
         After::Delete},
        {"Print Setup by Alt+F, R",
         [&] { return input.keys("alt+f") && input.keys("r"); },
         {printSetup},
         After::Delete},
        {"Print Setup by the File menu", [&] { return fromMenu(0, "File", 'r'); }, {printSetup}, After::Delete},
        {"Customise by Alt+T, C", [&] { return input.keys("alt+t") && input.keys("c"); }, {customise}, After::Delete},
        {"Customise by the Tools menu", [&] { return fromMenu(5, "Tools", 'c'); }, {customise}, After::Delete},
        {"Settings after its warning, by Alt+T, S",
         [&] { return input.keys("alt+t") && input.keys("s"); },
         {{"may make VANTOR unstable", nullptr, nullptr, "Return"},
          {"dialog \"Settings\"", nullptr, nullptr, "Escape"}},
         After::Delete},
        {"The save question of File > Close, cancelled",
         [&] {
             return input.keys("Delete") && commandShows("57643", kUndoDelete) && input.keys("alt+f") &&
                    input.keys("c");
         },
         {{"Save changes to", nullptr, nullptr, "Escape"}},
         After::UndoDelete},
    };
    // The view's window: a click gives it the keyboard, and a key then
    // goes down in it.
    ASSERT_TRUE(clickTheView());
    const std::string viewClass = pressIn("Control_L", "0x11");
    ASSERT_FALSE(viewClass.empty());
    for (const Row& row : viewRows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(clickTheView());
        if (row.after != After::UndoInsert) {
            ASSERT_TRUE(input.keys("ctrl+a"));
            ASSERT_TRUE(waitUntil([&] { return caption().find("items") != std::string::npos; })) << caption();
        }
        ASSERT_TRUE(row.open());
        ASSERT_TRUE(answer(row));
        checkAfter(row.after, viewClass, "");
    }

    // The script editor's: Print and Find, with the editor's text box
    // holding the keyboard; the text typed after them goes into the script.
    const Step find{"dialog \"Find\"", "abc", "control 1152 EDIT \"abc\"", "Escape"};
    const std::vector<Row> editorRows = {
        {"Find by Ctrl+F", [&] { return input.keys("ctrl+f"); }, {find}, After::Editor},
        // Typed at once: the letters reach the menus, not the script.
        {"Find by Alt+E, F, F",
         [&] { return input.keys("alt+e") && input.keys("f") && input.keys("f"); },
         {find},
         After::Editor},
        {"Find by Ctrl+F, closed by a click on Close",
         [&] { return input.keys("ctrl+f"); },
         {{"dialog \"Find\"", "abc", "control 1152 EDIT \"abc\"", "click 2"}},
         After::Editor},
        {"Print by Ctrl+P",
         [&] { return input.keys("ctrl+p"); },
         {{"dialog \"Print\"", nullptr, nullptr, "Escape"}},
         After::Editor},
    };
    // The Explorer lists children a few per timer step: the parts the last
    // row's undo brought back come in after it, and until they are all in,
    // the script's row is not where it will be.
    ASSERT_TRUE(waitUntil([&] {
        const std::string tree = vntui({"tree"});
        for (const char* name : {"Brick1", "Brick2", "Brick3", "Hello"})
            if (tree.find("item \"" + std::string(name) + "\"") == std::string::npos)
                return false;
        return true;
    })) << vntui({"tree"});
    ASSERT_TRUE(openEditor("Hello"));
    int marks = 0;
    for (const Row& row : editorRows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.open());
        ASSERT_TRUE(answer(row));
        checkAfter(row.after, viewClass, "zq" + std::to_string(++marks) + "x");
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
