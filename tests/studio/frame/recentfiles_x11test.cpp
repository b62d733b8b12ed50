// The recent files and the test games' windows as a builder meets them
// across starts of the studio in one home, typed and clicked through the X
// server with a window manager: a place opened by a relative path and
// closed by Alt+F4, File > Exit or a crash opens again from File > Recent
// when the studio starts from another folder; the windows of Play Solo and
// Start Player close without asking to save, a close signal keeps no
// recovery copy of them, and their copies never join the recent files.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/FileMenuByMouse.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words it uses.
#include "support/SecondStart.h"
#include "support/ShownTopLevel.h"

#include <X11/Xatom.h>
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Its own namespace: the studio's X11 sources share unity batches.
namespace recent_files {
namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::XTestInput;
using Process = testing_support::ChildProcess;
using Shown = testing_support::ListedWindow;

// How a user ends the studio.
enum class Close { AltF4, FileExit, Crash };

const char* nameOf(Close how) {
    switch (how) {
    case Close::AltF4: return "altf4";
    case Close::FileExit: return "fileexit";
    case Close::Crash: return "crash";
    }
    return "";
}

// A file of /proc: empty when the process has gone meanwhile.
std::string procFile(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// Windows of other programs come and go while they are looked at: an
// error about a window that has just gone is not the test's failure.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

Display* openDisplay() {
    XSetErrorHandler(ignoreXError);
    return XOpenDisplay(nullptr);
}

// The shown top-level X windows of the display.
std::set<::Window> shownTopLevels() {
    std::set<::Window> shown;
    Display* display = openDisplay();
    testing_support::forEachShownTopLevel(display, [&](::Window w, const std::string&) {
        shown.insert(w);
        return false;
    });
    if (display)
        XCloseDisplay(display);
    return shown;
}

// A point of the shown top-level whose title holds `part` where a click
// only gives it the focus: the window manager's title bar, or, where the
// window has none (maximised), the left end of its bottom row, the
// studio's status bar; false when there is no such window.
bool focusPointOf(const std::string& part, int* x, int* y) {
    Display* display = openDisplay();
    if (!display)
        return false;
    const ::Window client = testing_support::shownTopLevel(display, part);
    bool found = false;
    XWindowAttributes a{};
    if (client && XGetWindowAttributes(display, client, &a)) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long top = 0;
        if (XGetWindowProperty(display, client, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                               XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
            data) {
            if (items == 4)
                top = reinterpret_cast<long*>(data)[2];
            XFree(data);
        }
        ::Window child = 0;
        int left = 0, upper = 0;
        XTranslateCoordinates(display, client, DefaultRootWindow(display), 0, 0, &left, &upper, &child);
        found = true;
        *x = top > 0 ? left + a.width / 2 : left + 10;
        *y = top > 0 ? upper - static_cast<int>(top) / 2 : upper + a.height - 4;
    }
    XCloseDisplay(display);
    return found;
}

// The title of the top-level window with the keyboard focus.
std::string keyboardTitle() {
    Display* display = openDisplay();
    if (!display)
        return std::string();
    const std::string title = testing_support::keyboardTopLevelTitle(display);
    XCloseDisplay(display);
    return title;
}

class RecentStudio : public testing::Test {
protected:
    RecentStudio() : environment(testing_support::studioProgramEnvironment(home.path)) {}

    void TearDown() override {
        for (pid_t pid : testGames())
            kill(pid, SIGKILL);
        if (vantor)
            vantor->terminate();
    }

    // Starts the studio with the diagnostics channel in the folder (made
    // when missing), as from a shell there, and waits for its frame. A
    // start on the layout file an earlier one wrote draws its bars as
    // their commands enable them (the menus these cases click among them).
    bool startIn(const std::string& folder, std::vector<std::string> arguments) {
        std::filesystem::create_directories(folder);
        const bool again = std::filesystem::exists(home.path + "/data/Vantor/IDESettings.xml");
        arguments.insert(arguments.begin(), {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder, VANTOR_PROGRAM});
        arguments.push_back("--diagnostics");
        vantor = std::make_unique<Process>(arguments, environment, home.path + "/out.txt", home.path + "/err.txt");
        if (!waitUntil([&] { return find([](const Shown& w) { return w.cls == "MDICLIENT"; }) != nullptr; }, 90))
            return false;
        vntui({"wait-idle", "10000"});
        if (again)
            for (const std::string& line : testing_support::barsDrawnUnlikeTheirCommands(home.path))
                ADD_FAILURE() << "a start on the saved layout draws " << line;
        return true;
    }

    // Ends the studio the way a user does (a crash: it is killed); true
    // when it ended so: status 0 after a close.
    bool close(Close how) {
        switch (how) {
        case Close::AltF4:
            if (!focus("Vantor") || !input.keys("alt+F4"))
                return false;
            break;
        case Close::FileExit:
            if (!fileMenu('x'))
                return false;
            break;
        case Close::Crash: vantor->signal(SIGKILL); return vantor->wait(std::chrono::seconds(60)) == 128 + SIGKILL;
        }
        return vantor->wait(std::chrono::seconds(60)) == 0;
    }

    // The step every case here repeats: close the studio the way given,
    // then start it again in the same home from the folder.
    bool restart(Close how, const std::string& folder, const std::vector<std::string>& arguments) {
        return close(how) && startIn(folder, arguments);
    }

    // Gives the top-level window whose title holds `part` the keyboard, by
    // a click where it only takes the focus, unless it has it already.
    bool focus(const std::string& part) {
        const auto focused = [&] { return keyboardTitle().find(part) != std::string::npos; };
        if (focused())
            return true;
        int x = 0, y = 0;
        if (!waitUntil([&] { return focusPointOf(part, &x, &y); }) || !input.click(x, y))
            return false;
        return waitUntil(focused);
    }

    // Opens the File menu with a click on the menu bar and picks the item
    // by its underlined letter or number, as a user does.
    bool fileMenu(char letter) {
        return testing_support::chooseFromFileMenu(
            input, [&] { return vntui({"windows"}); }, letter);
    }

    // The studio's document window of the place.
    std::unique_ptr<Shown> placeWindow(const std::string& name) {
        return find([&](const Shown& w) { return w.text == name && w.id >= 65280; });
    }

    // The test games the studio started in this home: programs with a
    // "-script" text, as the test launches start them.
    std::vector<pid_t> testGames(const std::string& script = "") const {
        std::vector<pid_t> found;
        DIR* proc = opendir("/proc");
        for (dirent* entry = proc ? readdir(proc) : nullptr; entry; entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0)
                continue;
            const std::string environ = procFile("/proc/" + std::string(entry->d_name) + "/environ");
            const std::string command = procFile("/proc/" + std::string(entry->d_name) + "/cmdline");
            if (environ.find("HOME=" + home.path + '\0') != std::string::npos &&
                command.find(std::string("-script") + '\0') != std::string::npos &&
                command.find(script) != std::string::npos)
                found.push_back(pid);
        }
        if (proc)
            closedir(proc);
        return found;
    }

    // Starts the test game of the command (Play Solo 33028, Start Player
    // 33033) and waits until its script has run as far as `printed` shows
    // in the studio's output, which the games share; its process id, or 0.
    pid_t startTestGame(const char* command, const std::string& script, const std::vector<std::string>& printed) {
        vntui({"command", command});
        pid_t pid = 0;
        const bool ran = waitUntil([&] {
            const std::vector<pid_t> games = testGames(script);
            pid = games.size() == 1 ? games[0] : 0;
            const std::string text = readBytes(home.path + "/out.txt");
            for (const std::string& line : printed)
                if (pid && text.find(line) != std::string::npos)
                    return true;
            return false;
        });
        return ran ? pid : 0;
    }

    static bool gone(pid_t pid) { return kill(pid, 0) != 0; }

    std::string err() const { return readBytes(home.path + "/err.txt"); }
    std::string out() const { return readBytes(home.path + "/out.txt"); }
    std::string registry() const { return readBytes(home.path + "/config/Vantor/registry.reg"); }
    std::string testFolder() const { return home.path + "/data/Vantor/Test"; }

    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
    }
    static bool waitUntil(const std::function<bool()>& done, int seconds = 60) {
        return testing_support::waitUntil(done, seconds);
    }
    std::vector<Shown> windows() { return testing_support::parseWindowList(vntui({"windows"})); }
    std::unique_ptr<Shown> find(const std::function<bool(const Shown&)>& wanted) {
        for (const Shown& w : windows())
            if (wanted(w))
                return std::make_unique<Shown>(w);
        return nullptr;
    }

    TempFolder home;
    std::map<std::string, std::string> environment;
    std::unique_ptr<Process> vantor;
    XTestInput input;
    const std::string bricks = std::string(VANTOR_FIXTURES) + "/places/bricks.vntl";
};

// A place opened by a relative path, then the studio closed by Alt+F4, by
// File > Exit or by a crash: started again from another folder, File >
// Recent's first entry opens the place.
TEST_F(RecentStudio, APlaceOpenedByARelativePathReopensFromAnotherFolderHoweverTheStudioEnded) {
    ASSERT_TRUE(input.ready()) << input.problem();
    const std::string places = home.path + "/places";
    std::filesystem::create_directories(places);
    for (Close how : {Close::AltF4, Close::FileExit, Close::Crash}) {
        const std::string name = std::string(nameOf(how)) + ".vntl";
        SCOPED_TRACE(name);
        std::filesystem::copy_file(bricks, places + "/" + name);
        ASSERT_TRUE(startIn(places, {name})) << err();
        ASSERT_NE(placeWindow(name), nullptr);
        ASSERT_TRUE(restart(how, home.path + "/elsewhere", {})) << err();
        ASSERT_TRUE(fileMenu('1'));
        EXPECT_TRUE(waitUntil([&] { return placeWindow(name) != nullptr; }))
            << vntui({"windows"}) << vntui({"dialog"}) << registry();
        ASSERT_TRUE(close(Close::FileExit)) << err();
    }
}

// A place script that reports once the game has a player with a character:
// it runs only in a test game, whose output the studio's output shows.
const char kReportTheGame[] = "local s = Instance.new('Script') s.Source = \"local p = game:GetService('Players') "
                              "while not (p.LocalPlayer and p.LocalPlayer.Character) do wait(0.2) end "
                              "print('solo game as ' .. p.LocalPlayer.Name)\" s.Parent = workspace";

// The lines join.lua prints once its connection is made or has failed.
const std::vector<std::string> kJoinEnded{"connected 127.0.0.1:53640", "connection to 127.0.0.1:53640 failed"};

// Alt+F4 on the window of Play Solo, then of Start Player, each with its
// game changed: the window closes without a question.
TEST_F(RecentStudio, TestGameWindowsCloseWithoutAQuestion) {
    ASSERT_TRUE(input.ready()) << input.problem();
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(bricks, place);
    ASSERT_TRUE(startIn(home.path, {place, "-Script", kReportTheGame})) << err();
    struct Case {
        const char* command;
        const char* script;
        std::vector<std::string> printed;
        const char* title;
    };
    const Case cases[] = {
        {"33028", "visit.lua", {"solo game as Player\n"}, "Visit"},
        {"33033", "join.lua", kJoinEnded, "Place1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const pid_t game = startTestGame(c.command, c.script, c.printed);
        ASSERT_NE(game, 0) << out() << err();
        ASSERT_TRUE(focus(c.title)) << keyboardTitle();
        const std::set<::Window> before = shownTopLevels();
        ASSERT_TRUE(input.keys("alt+F4"));
        // A question would be a window of its own, and the game would wait.
        std::set<::Window> after;
        ASSERT_TRUE(waitUntil([&] {
            after = shownTopLevels();
            return gone(game) || !std::includes(before.begin(), before.end(), after.begin(), after.end());
        }));
        EXPECT_TRUE(gone(game)) << "a window opened instead of closing";
    }
    EXPECT_EQ(registry().find("Visit.vntl"), std::string::npos) << registry();
    // The closed game windows wrote the layout file, which a signal to the
    // studio leaves as they wrote it: the next start draws it whole.
    ASSERT_TRUE(std::filesystem::exists(home.path + "/data/Vantor/IDESettings.xml"));
    vantor->terminate();
    for (const std::string& problem : testing_support::secondStartProblems(VANTOR_PROGRAM, home.path, environment, {}))
        ADD_FAILURE() << problem;
}

// SIGTERM to the games of Play Solo and Start Player keeps no recovery
// copy of them, while the builder's modified place is kept; their copies
// stay off the recent files, whose first entry, once the studio starts
// again, is still the builder's place.
TEST_F(RecentStudio, ASignalKeepsNoRecoveryCopyOfATestGame) {
    ASSERT_TRUE(input.ready()) << input.problem();
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(bricks, place);
    ASSERT_TRUE(startIn(home.path, {place, "-Script", kReportTheGame})) << err();
    const pid_t solo = startTestGame("33028", "visit.lua", {"solo game as Player\n"});
    ASSERT_NE(solo, 0) << out() << err();
    const pid_t player = startTestGame("33033", "join.lua", kJoinEnded);
    ASSERT_NE(player, 0) << out() << err();
    for (pid_t pid : {solo, player})
        kill(pid, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return gone(solo) && gone(player); }));
    EXPECT_FALSE(std::filesystem::exists(testFolder() + "/Recovery-Visit.vntl"));
    EXPECT_FALSE(std::filesystem::exists(testFolder() + "/Recovery-Place1.vntl"));
    EXPECT_EQ(registry().find("Visit.vntl"), std::string::npos) << registry();
    // The builder's place, changed by its script, is recovered.
    vantor->signal(SIGTERM);
    ASSERT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_TRUE(std::filesystem::exists(testFolder() + "/Recovery-bricks.vntl"));
    ASSERT_TRUE(startIn(home.path + "/elsewhere", {})) << err();
    ASSERT_TRUE(fileMenu('1'));
    EXPECT_TRUE(waitUntil([&] { return placeWindow("bricks.vntl") != nullptr; })) << err() << registry();
}

}  // namespace
}  // namespace recent_files
