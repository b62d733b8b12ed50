// What the studio keeps between starts, changed as a user changes it
// (clicks and keys through the X server, with a window manager): a pane
// opened from the View menu, a tool bar hidden from View > Toolbars, large
// icons chosen in Customize, a place opened by File > Open (the recent
// files), the frame moved and sized by a drag of its corner and a setting
// changed in the Settings dialog; each closed as a user closes the studio
// and seen as left on the next start in the same home. A layout file that
// names a bar of a kind this studio lacks opens the Output pane, which says
// what was left out.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words it uses.
#include "support/SecondStart.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the studio's X11 sources share unity batches.
namespace kept_between_starts {
namespace {

using testing_support::DrawnControl;
using testing_support::readBytes;
using testing_support::StudioStarts;
using testing_support::TempFolder;
using testing_support::UserClose;

constexpr int kOpen = 57601;
constexpr int kFirstRecentFile = 57616;
constexpr int kReportPane = 33011;
constexpr int kToolbarsList = 59392;
constexpr int kCustomize = 35001;
constexpr int kSettings = 32989;
// The setting the settings case changes: the first item's first row.
const std::string kSetting = "ConnectionsPerAddress";

// A home of its own for a row: the studio started in it, start after start.
struct Home {
    TempFolder folder;
    std::map<std::string, std::string> environment = testing_support::studioProgramEnvironment(folder.path);
    StudioStarts studio{VANTOR_PROGRAM, folder.path, environment};
    std::string place = folder.path + "/S.vntl";
    Home() { std::filesystem::copy_file(std::string(VANTOR_CONTENT) + "/places/Sample.vntl", place); }
};

// The panes as listed, without their places on the screen.
std::string panesShown(Home& h) { return std::regex_replace(h.studio.vntui({"panes"}), std::regex(" rect=\\S+"), ""); }

// The bars' titles and whether each shows (open menus left out).
std::string barsShown(Home& h) {
    std::string shown;
    std::istringstream lines(h.studio.vntui({"bars"}));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("bar \"\"", 0) != 0)
            shown += line.substr(0, line.find(" dock=")) + "\n";
    return shown;
}

// The size of the Standard bar's Open button as drawn, "WxH".
std::string openButtonSize(Home& h) {
    for (const DrawnControl& c : h.studio.controls())
        if (c.bar == "Standard" && c.id == kOpen)
            return std::to_string(c.rect[2] - c.rect[0]) + "x" + std::to_string(c.rect[3] - c.rect[1]);
    return std::string();
}

// The dialog the user would answer now, as `vntui dialog` lists it, once
// its listing holds `part`; empty at the hang bound.
std::string dialogWith(Home& h, const std::string& part) {
    std::string shown;
    testing_support::waitUntil([&] { return (shown = h.studio.vntui({"dialog"})).find(part) != std::string::npos; });
    return shown.find(part) != std::string::npos ? shown : std::string();
}

// The centre of the dialog control whose listing line starts with `line`
// ("control 103 BUTTON"); false when the dialog has none.
bool clickDialogControl(Home& h, const std::string& listing, const std::string& line) {
    const std::regex rect(R"(rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))");
    std::istringstream lines(listing);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (text.rfind(line, 0) == 0 && std::regex_search(text, m, rect))
            return h.studio.pointer().click((std::stoi(m[1]) + std::stoi(m[3])) / 2,
                                            (std::stoi(m[2]) + std::stoi(m[4])) / 2);
    }
    return false;
}

// Tools > Customize... by mouse, Ctrl+Tab twice to its Options page, a
// click on "Large icons", then on Close.
bool chooseLargeIcons(Home& h) {
    if (!h.studio.chooseFromMenu("Tools", kCustomize))
        return false;
    if (dialogWith(h, "dialog \"Customize\"").empty())
        return false;
    for (int page = 0; page < 2; ++page)
        h.studio.pointer().keys("ctrl+Tab");
    const std::string options = dialogWith(h, "control 103 BUTTON \"&Large icons\"");
    return clickDialogControl(h, options, "control 103 BUTTON") && clickDialogControl(h, options, "control 2 BUTTON");
}

// File > Open... by mouse, the second place's path typed into the dialog's
// name box and Return: its window opens.
bool openBySecondPlace(Home& h) {
    const std::string second = h.folder.path + "/R.vntl";
    std::filesystem::copy_file(h.place, second, std::filesystem::copy_options::overwrite_existing);
    if (!h.studio.chooseFromMenu("File", kOpen) || dialogWith(h, "control 1152 EDIT").empty())
        return false;
    h.studio.pointer().type(second);
    if (dialogWith(h, "control 1152 EDIT \"" + second + "\"").empty())
        return false;
    h.studio.pointer().keys("Return");
    return testing_support::waitUntil(
        [&] { return h.studio.vntui({"windows"}).find("\"R.vntl\"") != std::string::npos; });
}

// The first entry of the recent-file list as the program stored it.
std::string firstRecentFile(Home& h) {
    const std::string registry = readBytes(h.folder.path + "/config/Vantor/registry.reg");
    const std::size_t entry = registry.find("\"File1\"=");
    return entry == std::string::npos ? std::string() : registry.substr(entry, registry.find('\n', entry) - entry);
}

// File > the first recent file, by mouse: the second place's window opens.
bool reopenFirstRecentFile(Home& h) {
    return h.studio.chooseFromMenu("File", kFirstRecentFile) && testing_support::waitUntil([&] {
               return h.studio.vntui({"windows"}).find("\"R.vntl\"") != std::string::npos;
           });
}

// The frame's rectangle on the screen, "L,T,R,B"; empty without a frame.
std::string framePlaced(Home& h) {
    const std::optional<testing_support::ListedWindow> main = h.studio.frame();
    if (!main)
        return std::string();
    return std::to_string(main->rect[0]) + "," + std::to_string(main->rect[1]) + "," + std::to_string(main->rect[2]) +
           "," + std::to_string(main->rect[3]);
}

// The frame's top-left corner dragged 150 pixels right and 120 down, as a
// user sizes the window with the mouse (the frame draws its own border):
// it then stands at another place with another size.
bool sizeFrameByItsCorner(Home& h) {
    const std::optional<testing_support::ListedWindow> main = h.studio.frame();
    if (!main)
        return false;
    const int x = main->rect[0], y = main->rect[1];
    const std::string moved = std::to_string(x + 150) + "," + std::to_string(y + 120) + "," +
                              std::to_string(main->rect[2]) + "," + std::to_string(main->rect[3]);
    return h.studio.pointer().drag(x, y, x + 150, y + 120) &&
           testing_support::waitUntil([&] { return framePlaced(h) == moved; });
}

// One kept thing: how a user changes it, what a start shows of it, how
// the user closes the studio and, where a start shows it only when used,
// how the user uses it on the next start, which then opens no place (a
// place opened enters the recent files).
struct Row {
    const char* what;
    std::function<bool(Home&)> change;
    std::function<std::string(Home&)> shown;
    UserClose close;
    std::function<bool(Home&)> use = nullptr;
};

// Each row changes one kept thing through the studio's own menus and
// dialogs, closes the studio as a user does and starts it again in the same
// home: the start shows the thing as it was left, with the bars drawn as
// their commands enable them.
TEST(KeptBetweenStarts, EachThingAUserChangesComesBackAsLeft) {
    const Row rows[] = {
        {"the frame moved and sized by its corner", sizeFrameByItsCorner, framePlaced, UserClose::AltF4},
        {"a pane opened from the View menu", [](Home& h) { return h.studio.chooseFromMenu("View", kReportPane); },
         panesShown, UserClose::AltF4},
        {"a tool bar hidden from View > Toolbars",
         [](Home& h) { return h.studio.chooseFromMenu("View", kToolbarsList, 0, 3); }, barsShown, UserClose::FileExit},
        {"large icons chosen in Customize", chooseLargeIcons, openButtonSize, UserClose::AltF4},
        {"a place opened by File > Open", openBySecondPlace, firstRecentFile, UserClose::FileExit,
         reopenFirstRecentFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Home h;
        ASSERT_TRUE(h.studio.start({h.place})) << readBytes(h.studio.err());
        ASSERT_TRUE(h.studio.pointer().ready()) << h.studio.pointer().problem();
        const std::string before = row.shown(h);
        ASSERT_TRUE(row.change(h)) << h.studio.vntui({"dialog"}) << h.studio.vntui({"bars", "--controls"});
        std::string left;
        EXPECT_TRUE(testing_support::waitUntil([&] { return (left = row.shown(h)) != before; })) << before;
        ASSERT_EQ(h.studio.close(row.close), 0) << readBytes(h.studio.err());

        ASSERT_TRUE(h.studio.start(row.use ? std::vector<std::string>{} : std::vector<std::string>{h.place}))
            << readBytes(h.studio.err());
        std::string again;
        testing_support::waitUntil([&] { return (again = row.shown(h)) == left; });
        EXPECT_EQ(again, left);
        if (row.use)
            EXPECT_TRUE(row.use(h)) << h.studio.vntui({"windows"});
        for (const std::string& line : testing_support::barsDrawnUnlikeTheirCommands(h.folder.path))
            ADD_FAILURE() << line;
        EXPECT_EQ(h.studio.close(UserClose::FileExit), 0) << readBytes(h.studio.err());
    }
}

// Tools > Settings... by mouse, past its warning (Return), and a click on
// the first item of its list: the grid shows that item's settings. The
// grid's listing; empty when the dialog or the rows never show.
std::string openFirstSettings(Home& h) {
    if (!h.studio.chooseFromMenu("Tools", kSettings) || dialogWith(h, "dialog \"Vantor\"").empty())
        return std::string();
    h.studio.pointer().keys("Return");
    const std::string dialog = dialogWith(h, "control 100 STKReport");
    const std::regex list(R"re(control 100 STKReport "" rect=(-?\d+),(-?\d+),)re");
    std::smatch m;
    if (dialog.empty() || !std::regex_search(dialog, m, list))
        return std::string();
    h.studio.pointer().click(std::stoi(m[1]) + 40, std::stoi(m[2]) + 8);
    std::string grid;
    testing_support::waitUntil(
        [&] { return (grid = h.studio.vntui({"grid"})).find("row \"" + kSetting) != std::string::npos; });
    return grid;
}

// The grid line of the setting the case changes, without its place.
std::string settingLine(const std::string& grid) {
    std::smatch m;
    const std::regex line("row \"" + kSetting + "\" = \"[^\"]*\"");
    return std::regex_search(grid, m, line) ? m.str() : std::string();
}

// A setting changed in the Settings dialog (its value cell clicked, a new
// number typed, Return, then Close and the dialog's restart note
// answered), the studio closed by Alt+F4: the next start's Settings dialog
// shows the value as left.
TEST(KeptBetweenStarts, ASettingChangedInTheSettingsDialogComesBackAsLeft) {
    Home h;
    ASSERT_TRUE(h.studio.start({})) << readBytes(h.studio.err());
    ASSERT_TRUE(h.studio.pointer().ready()) << h.studio.pointer().problem();
    const std::string grid = openFirstSettings(h);
    ASSERT_FALSE(settingLine(grid).empty()) << grid << h.studio.vntui({"dialog"});
    const std::string changed = "row \"" + kSetting + "\" = \"7\"";
    ASSERT_NE(settingLine(grid), changed);
    const std::regex cell("row \"" + kSetting + R"re(" = "[^"]*" readonly=0 rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(grid, m, cell)) << grid;
    h.studio.pointer().click((std::stoi(m[1]) + std::stoi(m[3])) / 2, (std::stoi(m[2]) + std::stoi(m[4])) / 2);
    h.studio.pointer().keys("ctrl+a");
    h.studio.pointer().type("7");
    h.studio.pointer().keys("Return");
    ASSERT_TRUE(testing_support::waitUntil([&] { return settingLine(h.studio.vntui({"grid"})) == changed; }))
        << h.studio.vntui({"grid"});
    const std::string settings = dialogWith(h, "control 1 BUTTON \"Close\"");
    ASSERT_TRUE(clickDialogControl(h, settings, "control 1 BUTTON"));
    // The note that settings take effect on the next start.
    ASSERT_FALSE(dialogWith(h, "dialog \"Vantor\"").empty());
    h.studio.pointer().keys("Return");
    ASSERT_EQ(h.studio.close(UserClose::AltF4), 0) << readBytes(h.studio.err());

    ASSERT_TRUE(h.studio.start({})) << readBytes(h.studio.err());
    EXPECT_EQ(settingLine(openFirstSettings(h)), changed);
    h.studio.pointer().keys("Escape");
    EXPECT_EQ(h.studio.close(UserClose::FileExit), 0) << readBytes(h.studio.err());
}

// A layout file from another build, with a tool bar of a kind this studio
// does not have: the studio starts with its bars drawn whole, and the
// Output pane opens and says which bar was left out.
TEST(KeptBetweenStarts, TheOutputPaneSaysWhatALayoutFromElsewhereLeftOut) {
    Home h;
    ASSERT_TRUE(h.studio.start({h.place})) << readBytes(h.studio.err());
    ASSERT_EQ(h.studio.close(UserClose::AltF4), 0) << readBytes(h.studio.err());
    const std::string file = h.folder.path + "/data/Vantor/IDESettings.xml";
    std::string layout = readBytes(file);
    const std::size_t bar = layout.find("Class=\"CSTKToolBar\"");
    ASSERT_NE(bar, std::string::npos) << layout;
    layout.replace(bar, std::string("Class=\"CSTKToolBar\"").size(), "Class=\"NoSuchBar\"");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << layout;

    ASSERT_TRUE(h.studio.start({h.place})) << readBytes(h.studio.err());
    for (const std::string& line : testing_support::barsDrawnUnlikeTheirCommands(h.folder.path))
        ADD_FAILURE() << line;
    EXPECT_TRUE(testing_support::waitUntil([&] {
        return h.studio.vntui({"panes"}).find("pane 192 \"Output\" visible=1") != std::string::npos;
    })) << h.studio.vntui({"panes"});
    const std::string said = "layout: a bar of the unknown kind 'NoSuchBar' was left out";
    const std::string text = "document.getElementById('output').textContent";
    std::string shown;
    EXPECT_TRUE(testing_support::waitUntil([&] {
        std::istringstream lines(h.studio.vntui({"web"}));
        for (std::string line; std::getline(lines, line);)
            if (line.find("uri=\"res://vantor/134\"") != std::string::npos && line.find("busy=0") != std::string::npos)
                shown = h.studio.vntui({"web-eval", line.substr(4, line.find(' ', 4) - 4), text});
        return shown.find(said) != std::string::npos;
    })) << shown;
    EXPECT_EQ(h.studio.close(UserClose::FileExit), 0) << readBytes(h.studio.err());
}

}  // namespace
}  // namespace kept_between_starts
