// Every way into a game walks the local character with the keys: a click on
// the game's window, then W and Up held through the X server (its test
// extension, as a user's mouse and keyboard) move the character 10 studs
// or more. A script in each game watches the
// character and says when it stands still and when it has walked, so the
// key is held only until the walk shows.
#include "support/ChildProcess.h"
#include "support/PortLock.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words it uses.
#include "support/ShownTopLevel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using Process = testing_support::ChildProcess;

// Watches the character of the local player (or, on a server, of the
// first player): prints "standing for KEY" once it has stood still for
// half a second, then "walked with KEY" once it is 10 studs or more away
// from there along the ground, for W, then Up.
const char kWatch[] = "delay(0, function() "
                      "local players = game:GetService('Players') "
                      "local function torso() local p = players.LocalPlayer or players:GetPlayers()[1] "
                      "local c = p and p.Character return c and c:FindFirstChild('Torso') end "
                      "local t = torso() while not t do wait(0.2) t = torso() end "
                      "for _, key in ipairs({'W', 'Up'}) do "
                      "local rest = t.Position local still = false "
                      "while not still do wait(0.5) still = (t.Position - rest).magnitude < 0.05 rest = t.Position end "
                      "print('standing for ' .. key) "
                      "local d = t.Position - rest "
                      "while d.x * d.x + d.z * d.z < 100 do wait(0.1) d = t.Position - rest end "
                      "print('walked with ' .. key) end end)";

// The point a third of the way down the window's middle, on the screen.
std::pair<int, int> viewPoint(Display* display, ::Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(display, window, &a);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), a.width / 2, a.height / 3, &x, &y, &child);
    return {x, y};
}

// The titles of the top-level windows that show, for a failure's message.
std::string shownTitles(Display* display) {
    std::string titles;
    testing_support::forEachShownTopLevel(display, [&](::Window, const std::string& title) {
        titles += "\"" + title + "\" ";
        return false;
    });
    return titles;
}

// Ends the programs the studio started for its test games (their home is
// the test's and their command line runs a "-script") and waits until
// they are gone.
void endTestGames(const std::string& home) {
    std::vector<pid_t> started;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
        if (pid <= 0 || pid == getpid())
            continue;
        const std::string environ = readBytes(entry.path().string() + "/environ");
        if (environ.find("HOME=" + home + '\0') != std::string::npos &&
            readBytes(entry.path().string() + "/cmdline").find("-script") != std::string::npos)
            started.push_back(pid);
    }
    for (pid_t pid : started)
        kill(pid, SIGTERM);
    for (pid_t pid : started)
        testing_support::waitUntil([pid] { return kill(pid, 0) != 0; });
}

class WalkingWithKeys : public testing::Test {
protected:
    WalkingWithKeys() : environment(testing_support::studioProgramEnvironment(home.path)) {
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/two_spawns.vntl", place);
        std::ofstream(watch) << kWatch;
        display = XOpenDisplay(nullptr);
    }
    ~WalkingWithKeys() override {
        if (display)
            XCloseDisplay(display);
    }

    std::unique_ptr<Process> start(std::vector<std::string> arguments, const std::string& name,
                                   const std::string& program = VANTOR_PROGRAM) {
        arguments.insert(arguments.begin(), program);
        return std::make_unique<Process>(arguments, environment, home.path + "/" + name + "-out.txt",
                                         home.path + "/" + name + "-err.txt");
    }

    std::string text(const std::string& name) { return readBytes(home.path + "/" + name); }

    // Waits until the file holds the line; false at the hang bound.
    bool waitForLine(const std::string& file, const std::string& line) {
        return testing_support::waitUntil([&] { return text(file).find(line + "\n") != std::string::npos; }, 180);
    }

    // For W, then Up: once the watching script, which prints to `output`,
    // sees the character stand, clicks the top-level window whose title
    // holds `title` (which gives it the keyboard, as a user's click does)
    // and holds the key through the X server until the script sees the
    // walk.
    void walkWithEachKey(const std::string& output, const std::string& title) {
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(input.ready()) << input.problem();
        for (const char* key : {"w", "Up"}) {
            const std::string name = key[0] == 'w' ? "W" : key;
            SCOPED_TRACE(name);
            ASSERT_TRUE(waitForLine(output, "standing for " + name)) << text(output);
            ::Window window = 0;
            ASSERT_TRUE(testing_support::waitUntil([&] {
                return (window = testing_support::shownTopLevel(display, title)) != 0;
            })) << shownTitles(display);
            const std::pair<int, int> at = viewPoint(display, window);
            input.click(at.first, at.second);
            testing_support::HeldKey held(input, key);
            EXPECT_TRUE(waitForLine(output, "walked with " + name)) << text(output);
        }
    }

    TempFolder home;
    std::map<std::string, std::string> environment;
    const std::string place = home.path + "/two_spawns.vntl";
    const std::string watch = home.path + "/watch.lua";
    Display* display = nullptr;
    testing_support::XTestInput input;
};

TEST_F(WalkingWithKeys, PlayingAPlace) {
    auto vantor = start({"--play", place, "-Script", kWatch}, "play");
    walkWithEachKey("play-out.txt", "Vantor");
    vantor->signal(SIGTERM);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << text("play-err.txt");
}

TEST_F(WalkingWithKeys, JoiningAServer) {
    std::map<std::string, std::string> headless = environment;
    headless["DISPLAY"] = "";
    Process server({VANTOR_PROGRAM, "--server", place, "--port", "0"}, headless, home.path + "/server-out.txt",
                   home.path + "/server-err.txt");
    std::smatch port;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        const std::string out = text("server-out.txt");
        return std::regex_search(out, port, std::regex(R"(serving (\d+)\n)"));
    })) << text("server-err.txt");
    const std::string address = "127.0.0.1:" + port[1].str();
    auto player = start({"--join", address, "-Script", kWatch}, "join");
    walkWithEachKey("join-out.txt", "Vantor");
    player->signal(SIGTERM);
    EXPECT_EQ(player->wait(std::chrono::seconds(60)), 0) << text("join-err.txt");
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(std::chrono::seconds(60)), 0) << text("server-err.txt");
}

TEST_F(WalkingWithKeys, TheDevelopersHostWithAPlayer) {
    // The host's solo place: a base plate and the character model P.
    auto host = start({std::string(VANTOR_FIXTURES) + "/gui/solo_player.vntl", "--window", "800x600", "--player", "P",
                       "--seconds", "100000", "--script", watch},
                      "host", VNTHOST_PROGRAM);
    walkWithEachKey("host-out.txt", "Vantor");
    host->signal(SIGTERM);
    EXPECT_EQ(host->wait(std::chrono::seconds(60)), 0) << text("host-err.txt");
}

// The studio's Play Solo: the place's script watches the character in the
// solo game the studio starts.
TEST_F(WalkingWithKeys, TheStudiosPlaySolo) {
    const std::string source =
        "local s = Instance.new('Script') s.Source = [==[" + std::string(kWatch) + "]==] s.Parent = workspace";
    auto studio = start({place, "--diagnostics", "-Script", source}, "studio");
    ASSERT_TRUE(testing_support::waitUntil([&] {
        return testing_support::runVntui({"windows"}, home.path).find("MDICLIENT") != std::string::npos;
    })) << text("studio-err.txt");
    testing_support::runVntui({"wait-idle", "2000"}, home.path);  // never idle while the game runs
    testing_support::runVntui({"command", "33028"}, home.path);
    walkWithEachKey("studio-out.txt", "Visit");
    endTestGames(home.path);
    studio->signal(SIGTERM);
    EXPECT_EQ(studio->wait(std::chrono::seconds(60)), 0) << text("studio-err.txt");
}

// The studio's Start Server and Start Player: the place's script watches,
// on the server the studio starts, the character of the player it starts
// next (on this machine's port 53640). The keys go to the player's window,
// "Vantor - Place1": the studio's and the server's windows lie at the same
// place and are titled "Vantor - ..." too.
TEST_F(WalkingWithKeys, TheStudiosTestServerAndPlayer) {
    const testing_support::PortLock port(53640);
    const std::string source =
        "local s = Instance.new('Script') s.Source = [==[" + std::string(kWatch) + "]==] s.Parent = workspace";
    auto studio = start({place, "--diagnostics", "-Script", source}, "studio");
    ASSERT_TRUE(testing_support::waitUntil([&] {
        return testing_support::runVntui({"windows"}, home.path).find("MDICLIENT") != std::string::npos;
    })) << text("studio-err.txt");
    testing_support::runVntui({"wait-idle", "2000"}, home.path);
    testing_support::runVntui({"command", "33032"}, home.path);
    ASSERT_TRUE(waitForLine("studio-out.txt", "serving 53640")) << text("studio-out.txt") << text("studio-err.txt");
    testing_support::runVntui({"command", "33033"}, home.path);
    walkWithEachKey("studio-out.txt", "Vantor - Place1");
    endTestGames(home.path);
    studio->signal(SIGTERM);
    EXPECT_EQ(studio->wait(std::chrono::seconds(60)), 0) << text("studio-err.txt");
}

}  // namespace
