// The studio's key table, typed through the X server with a window
// manager as a builder types it: each key of the table the status page
// lists does what the table says it does, read back from the program
// (an undo step, the selection, a dialog, a document, a saved file, the
// script editor's selection). One studio runs the rows in turn, each row
// putting the place back as it found it. F6, Shift+F6, Tab and Shift+Tab
// have their own case (StudioKeys.F6AndTabMoveTheKeyboardBetweenTheViewAndThePanes),
// Ctrl+Ins the headless one of the clipboard keys
// (DocumentCommandsTest.AcceleratorsReachTheClipboardCommands).
#include "support/StudioCase.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Its own namespace: the studio's X11 sources share unity batches.
namespace key_table {
namespace {

using Shown = testing_support::ListedWindow;

class StudioKeyTable : public testing_support::StudioCase {
protected:
    // Starts the studio on a copy of a place with two parts and a script.
    bool startStudio() {
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/ScriptedPlace.vntl", place);
        return startWith({VANTOR_PROGRAM, place, "--diagnostics"});
    }

    bool windowShows(const std::string& text) {
        return find([&](const Shown& w) { return w.text == text; }) != nullptr;
    }
    bool allSelected() { return caption() == "caption \"Part - 2 items\""; }
    // Whether Undo (or Redo) offers the step of that name now.
    bool offers(const char* command, const std::string& step) {
        const bool undo = std::string(command) == "57643";
        const std::string text = undo ? "&Undo " + step + "\\tCtrl+Z" : "&Redo " + step + "\\tCtrl+Y";
        return vntui({"command-ui", command}) == "enabled 1 checked 0 text \"" + text + "\"\n";
    }
    bool undoOffers(const std::string& step) { return offers("57643", step); }
    bool redoOffers(const std::string& step) { return offers("57644", step); }
    bool pasteEnabled() { return vntui({"command-ui", "57637"}).rfind("enabled 1 ", 0) == 0; }
    // The script editor's selection line, "selection START END".
    std::string editorSelection() {
        const std::string shown = vntui({"editor"});
        const auto at = shown.find("selection ");
        return at == std::string::npos ? std::string() : shown.substr(at, shown.find('\n', at) - at);
    }

    // Runs a menu command (not through the key under test) and waits for
    // what it does.
    void command(const char* id, const std::function<bool()>& done) {
        vntui({"command", id});
        ASSERT_TRUE(waitUntil(done)) << "command " << id << ": " << caption() << "\n"
                                     << vntui({"command-ui", "57643"}) << vntui({"command-ui", "57644"})
                                     << vntui({"dialog"}) << err();
    }
    // Selects both parts with Ctrl+A, typed after the click on the view
    // that starts each row: once it shows, the click has been handled
    // too, and commands sent through the channel come after it.
    void selectAll() {
        ASSERT_TRUE(input.keys("ctrl+a"));
        ASSERT_TRUE(waitUntil([&] { return allSelected(); })) << caption();
    }
    // Undoes the step of that name.
    void undo(const std::string& step) {
        ASSERT_TRUE(undoOffers(step));
        command("57643", [&] { return redoOffers(step); });
    }

    // A click on the view's sky: the view takes the keyboard.
    bool clickTheView() {
        const auto game = find([](const Shown& w) { return w.text == "Vantor" && w.id == 1; });
        return game && input.click((game->rect[0] + game->rect[2]) / 2, game->rect[1] + 12);
    }
    std::filesystem::file_time_type savedAt() {
        std::error_code error;
        return std::filesystem::last_write_time(place, error);
    }

    const std::string place = home.path + "/ScriptedPlace.vntl";
};

// Each row: the key, what the table says it does, what the program holds
// once it has (false before the key), how the row starts and how it puts
// the place back. The rows before the script editor's start with a click
// on the view.
struct Row {
    const char* key;
    const char* does;
    std::function<bool()> done;
    std::function<void()> before = [] {};
    std::function<void()> after = [] {};
    bool inTheEditor = false;
};

TEST_F(StudioKeyTable, EveryKeyOfTheTableDoesWhatItSays) {
    ASSERT_TRUE(input.ready()) << input.problem();
    ASSERT_TRUE(startStudio()) << err();
    const auto step = [&](const std::string& name) { return [this, name] { return undoOffers(name); }; };
    const auto undone = [&](const std::string& name) { return [this, name] { return redoOffers(name); }; };
    const auto undoAfter = [&](const std::string& name) { return [this, name] { undo(name); }; };
    const auto selected = [&] { selectAll(); };
    const auto dialog = [&](const std::string& title) { return [this, title] { return dialogShows(title); }; };
    const auto escapeFrom = [&](const std::string& title) {
        return [this, title] {
            testing_support::awaitKeyboardOnAWindow();
            ASSERT_TRUE(input.keys("Escape"));
            ASSERT_TRUE(waitUntil([&] { return !dialogShows(title); }));
        };
    };
    const auto deleted = [&] {
        selectAll();
        command("57632", step("Delete"));
    };
    const auto deletedAndUndone = [&] {
        deleted();
        command("57643", undone("Delete"));
    };
    const auto onTheClipboard = [&] {
        selectAll();
        command("57634", [&] { return pasteEnabled(); });
    };
    const auto grouped = [&] {
        selectAll();
        command("32825", step("Group"));
    };
    const auto groupedAndUngrouped = [&] {
        undo("UnGroup");
        undo("Group");
    };
    const std::filesystem::file_time_type longAgo =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    const std::vector<Row> rows = {
        {"ctrl+a", "Select All", [&] { return allSelected(); }},
        {"Delete", "Clear", step("Delete"), selected, undoAfter("Delete")},
        // The session's clipboard is empty until this copy.
        {"ctrl+c", "Copy", [&] { return pasteEnabled(); }, selected},
        {"ctrl+x", "Cut", step("Cut"), selected, undoAfter("Cut")},
        {"shift+Delete", "Cut", step("Cut"), selected, undoAfter("Cut")},
        // The place records a paste as the insert it is.
        {"ctrl+v", "Paste", step("Insert"), onTheClipboard, undoAfter("Insert")},
        {"shift+Insert", "Paste", step("Insert"), onTheClipboard, undoAfter("Insert")},
        {"ctrl+z", "Undo", undone("Delete"), deleted},
        {"alt+BackSpace", "Undo", undone("Delete"), deleted},
        {"ctrl+y", "Redo", step("Delete"), deletedAndUndone, undoAfter("Delete")},
        {"ctrl+shift+z", "Redo", step("Delete"), deletedAndUndone, undoAfter("Delete")},
        // Duplicate inserts the copies, then selects them: two steps.
        {"ctrl+d", "Duplicate", step("Duplicate"), selected,
         [&] {
             undo("Duplicate");
             undo("Insert");
         }},
        {"ctrl+r", "Rotate", step("SelectionRotate"), selected, undoAfter("SelectionRotate")},
        {"ctrl+g", "Group", step("Group"), selected, undoAfter("Group")},
        {"ctrl+u", "Ungroup", step("UnGroup"), grouped, groupedAndUngrouped},
        {"ctrl+n", "New", [&] { return windowShows("Place1"); }, [] {},
         [&] { command("57602", [&] { return !windowShows("Place1"); }); }},
        {"ctrl+o", "Open", dialog("Open"), [] {}, escapeFrom("Open")},
        {"ctrl+p", "Print", dialog("Print"), [] {}, escapeFrom("Print")},
        {"ctrl+s", "Save", [&] { return savedAt() > longAgo + std::chrono::hours(1); },
         [&] { std::filesystem::last_write_time(place, longAgo); }},
        // F1 in the view is the game's: its own help window.
        {"F1", "the game's help", [&] { return windowShows("Vantor Help"); }, [] {},
         [&] {
             const auto help = find([](const Shown& w) { return w.text == "Vantor Help" && w.parent == "0x0"; });
             ASSERT_NE(help, nullptr);
             vntui({"post", help->hwnd, "0x10", "0", "0"});
             ASSERT_TRUE(waitUntil([&] { return !windowShows("Vantor Help"); }));
         }},
        // Find, Find Next and Replace act in a script editor: Find looks
        // for "brick" from the top (the first is at bytes 6 to 11), Find
        // Next finds it again from the top.
        {"ctrl+f", "Find", dialog("Find"),
         [&] {
             vntui({"editor", "--open", "Mover"});
             ASSERT_TRUE(waitUntil([&] { return editorSelection() == "selection 0 0"; })) << vntui({"editor"});
         },
         [&] {
             ASSERT_TRUE(input.type("brick"));
             ASSERT_TRUE(input.keys("Return"));
             ASSERT_TRUE(waitUntil([&] { return editorSelection() == "selection 6 11"; })) << vntui({"editor"});
             escapeFrom("Find")();
         },
         true},
        {"F3", "Find Next", [&] { return editorSelection() == "selection 6 11"; },
         [&] {
             testing_support::awaitKeyboardOnAWindow();
             ASSERT_TRUE(input.keys("ctrl+Home"));
             ASSERT_TRUE(waitUntil([&] { return editorSelection() == "selection 0 0"; })) << vntui({"editor"});
         },
         [] {}, true},
        {"ctrl+h", "Replace", dialog("Replace"), [] {}, escapeFrom("Replace"), true},
        // F1 outside the game's view is the Help menu's Online Help: the
        // help page of the site (none here) in a web view.
        {"F1", "Online Help", [&] { return vntui({"web"}).find("/Game/Help.aspx") != std::string::npos; }, [] {}, [] {},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + ": " + row.does);
        if (!row.inTheEditor)
            ASSERT_TRUE(clickTheView());
        row.before();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(row.done()) << "so before the key";
        testing_support::awaitKeyboardOnAWindow();
        ASSERT_TRUE(input.keys(row.key));
        EXPECT_TRUE(waitUntil(row.done)) << caption() << "\n"
                                         << vntui({"command-ui", "57643"}) << vntui({"command-ui", "57644"})
                                         << vntui({"dialog"}) << err();
        row.after();
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
}  // namespace key_table
