// The studio program on the X display: started as a builder starts it, with
// a fresh home for every test, a capture server of the test's own on the
// loopback address for the machine profile, and the diagnostics channel
// (programs/vntui) to look at its windows and to close it.
#include "support/Gunzip.h"
#include "support/LoopbackHttpServer.h"
#include "support/PdfTools.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/UnusedPort.h"
#include "support/Vntui.h"
#include "support/WindowList.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words it uses.
#include "support/ShownTopLevel.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <png.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <cctype>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool) clash with its names.
#include "support/XdndSource.h"

namespace {

using testing_support::HttpRequest;
using testing_support::HttpResponse;
using testing_support::LoopbackHttpServer;
using testing_support::readBytes;
using testing_support::TempFolder;

using Process = testing_support::ChildProcess;

using Window = testing_support::ListedWindow;

using Vec = std::array<double, 3>;

// Where a world point shows on the screen in the game window through a
// camera at `eye` whose right, up and backward axes are the columns of
// `rotation` (rows R0, R1, R2 of a saved CFrame), with the vertical field
// of view of 60 degrees both graphics back ends draw with; the rectangle is
// the game window's, left, top, right, bottom. The second is false for a
// point behind the camera.
std::pair<std::pair<int, int>, bool> shownByCamera(const int rect[4], const Vec& eye,
                                                   const std::array<Vec, 3>& rotation, const Vec& point) {
    const auto dot = [](const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const Vec right{rotation[0][0], rotation[1][0], rotation[2][0]};
    const Vec up{rotation[0][1], rotation[1][1], rotation[2][1]};
    const Vec look{-rotation[0][2], -rotation[1][2], -rotation[2][2]};
    const Vec offset{point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
    const double depth = dot(offset, look);
    const double width = rect[2] - rect[0];
    const double height = rect[3] - rect[1];
    const double halfHeight = depth * std::tan(3.14159265358979 / 6.0);
    const double x = dot(offset, right) / (halfHeight * width / height);
    const double y = dot(offset, up) / halfHeight;
    return {{rect[0] + int(std::lround((1.0 + x) * width / 2.0)), rect[1] + int(std::lround((1.0 - y) * height / 2.0))},
            depth > 0.0};
}

// The camera the bricks place saves: at (0, 5, 5), looking at its focus
// (0, 0, -5).
std::pair<int, int> shownByDefaultCamera(const int rect[4], const Vec& point) {
    const double c = 0.894427180, s = 0.447213590;
    return shownByCamera(rect, {0.0, 5.0, 5.0}, {Vec{1.0, 0.0, 0.0}, Vec{0.0, c, s}, Vec{0.0, -s, c}}, point).first;
}

// When a close signal comes to a program that is starting.
enum class SignalMoment {
    // While a library it loads runs its constructor, before the program's
    // main, and has started a thread there (tests/support/StartProbe.cpp).
    LibraryStart,
    // A second after the program is up.
    SecondAfterStart,
};

class VantorProgram : public testing::Test {
protected:
    VantorProgram()
        : server([](const HttpRequest&, int) {
              HttpResponse response;
              response.body = "OK";
              return response;
          }) {
        // The capture server is on the loopback address, which the program
        // trusts only when told to (the environment's registry does).
        environment = testing_support::studioProgramEnvironment(home.path);
    }

    std::string out() const { return readBytes(home.path + "/out.txt"); }
    std::string err() const { return readBytes(home.path + "/err.txt"); }

    std::unique_ptr<Process> start(std::vector<std::string> arguments, const std::string& program = VANTOR_PROGRAM) {
        arguments.insert(arguments.begin(), program);
        return std::make_unique<Process>(arguments, environment, home.path + "/out.txt", home.path + "/err.txt");
    }

    // The windows the running program lists through its channel.
    std::vector<Window> windows() {
        const vntui::Outcome listing = testing_support::callVntui({"windows"}, home.path);
        if (listing.status != 0)
            return {};
        return testing_support::parseWindowList(listing.out);
    }

    static bool waitUntil(const std::function<bool()>& done, int seconds = 60) {
        return testing_support::waitUntil(done, seconds);
    }

    // Waits until a window passes the test; the windows seen last.
    std::vector<Window> waitForWindow(const std::function<bool(const Window&)>& wanted) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::seconds(90) * testing_support::kHangBoundFactor;
        std::vector<Window> seen;
        while (std::chrono::steady_clock::now() < end) {
            const auto start = std::chrono::steady_clock::now();
            seen = windows();
            for (const Window& w : seen)
                if (wanted(w))
                    return seen;
            std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
                std::chrono::milliseconds(300), testing_support::pollPause(std::chrono::steady_clock::now() - start)));
        }
        return seen;
    }

    // Waits until the X keyboard focus is in the top-level window titled
    // `title`: a window manager gives a new window the focus a moment after
    // it shows, and a user types once it has it. False at the hang bound.
    static bool awaitKeyboardIn(const std::string& title) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const bool in = waitUntil([&] { return testing_support::keyboardTopLevelTitle(display) == title; });
        XCloseDisplay(display);
        return in;
    }
    // Waits for a dialog to show and to hold the keyboard.
    bool awaitDialogKeyboard() {
        for (const Window& w : waitForWindow([](const Window& w) { return w.cls == "#32770"; }))
            if (w.cls == "#32770")
                return awaitKeyboardIn(w.text);
        return false;
    }

    // Answers the next message box the program shows with `key` (as a user
    // at the display would); false when none shows within `seconds`.
    bool answerMessageBox(const std::string& key, int seconds = 90) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            const auto start = std::chrono::steady_clock::now();
            for (const Window& w : windows())
                if (w.cls == "#32770") {
                    awaitKeyboardIn(w.text);
                    vntui({"key", key});
                    return true;
                }
            std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
                std::chrono::milliseconds(300), testing_support::pollPause(std::chrono::steady_clock::now() - start)));
        }
        return false;
    }

    // Opens a copy of the bricks place whose game asks to exit as soon as
    // it runs (printing "exit asked"); seen: the windows once the frame is up.
    std::unique_ptr<Process> startAPlaceThatAsksToExit(std::vector<Window>& seen) {
        const std::string place = home.path + "/bricks.vntl";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
        auto vantor = start({place, "--diagnostics", "-Script",
                             "game:GetService('RunService').Stepped:connect(function() "
                             "if not asked then asked = true print('exit asked') game:Close() end end)"});
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        return vantor;
    }

    // Closes the main frame (the top-level window with the MDI client).
    void closeMainFrame(const std::vector<Window>& seen) {
        for (const Window& w : seen)
            if (w.cls == "MDICLIENT") {
                vntui({"post", w.parent, "0x10", "0", "0"});
                // A place the game changed asks to be saved: N answers No.
                answerMessageBox("n", 3);
            }
    }

    // The main log of the last run (filed into a subfolder once the program
    // ended).
    std::string mainLog() {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(home.path + "/data/Vantor/logs", error)) {
            const std::string name = entry.path().filename().string();
            // The main log is "log_" and the run's five digits; the graphics log adds "gfx", the library's "_V3D".
            if (name.rfind("log_", 0) == 0 && name.size() == std::string("log_12345.txt").size() &&
                name.compare(name.size() - 4, 4, ".txt") == 0)
                return readBytes(entry.path().string());
        }
        return std::string();
    }

    // Readies the next start for a signal at `moment`: early, the start
    // probe is preloaded and writes `loaded` once its thread has started.
    void prepareForSignal(SignalMoment moment, const std::string& loaded) {
        const bool early = moment == SignalMoment::LibraryStart;
        std::filesystem::remove(loaded);
        environment["LD_PRELOAD"] = early ? VANTOR_START_PROBE : "";
        environment["VANTOR_START_PROBE"] = early ? loaded : "";
    }
    // Waits for the moment: the probe's file, or `up` and a second more;
    // false at the hang bound.
    bool awaitSignalMoment(SignalMoment moment, const std::string& loaded, const std::function<bool()>& up) {
        if (moment == SignalMoment::LibraryStart)
            return waitUntil([&] { return std::filesystem::exists(loaded); });
        if (!up())
            return false;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
    }

    // Runs vntui with the arguments; its standard output.
    std::string vntui(const std::vector<std::string>& arguments) {
        return testing_support::runVntui(arguments, home.path);
    }
    // Waits until the program has handled what was sent so far.
    void settle() { vntui({"wait-idle", "10000"}); }
    // The id of the web view whose line holds the text; "" while none does.
    std::string webViewWith(const std::string& text) {
        std::istringstream lines(vntui({"web"}));
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos && line.find("busy=0") != std::string::npos)
                return line.substr(4, line.find(' ', 4) - 4);
        return std::string();
    }

    // The files of the logs folder (not its subfolders).
    std::vector<std::string> logFiles(const std::string& subfolder = "") {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(home.path + "/data/Vantor/logs/" + subfolder, error))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        return names;
    }

    int profilePosts() {
        int posts = 0;
        for (const HttpRequest& r : server.requests())
            if (r.method == "POST" && r.target == "/Game/MachineConfiguration.ashx")
                ++posts;
        return posts;
    }

    TempFolder home;
    LoopbackHttpServer server;
    std::map<std::string, std::string> environment;
};

TEST_F(VantorProgram, OpensThePlaceRunsTheScriptAndPostsTheProfile) {
    // A copy: closing the studio saves the place the script changed.
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "-BaseUrl", server.url(""), "-Script", "print('hello '..game.Name)", "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    const Window* game = nullptr;
    for (const Window& w : seen)
        if (w.text == "Vantor" && w.id == 1)
            game = &w;
    ASSERT_NE(game, nullptr) << err();
    // The game window covers its view's whole client area.
    const Window* view = nullptr;
    for (const Window& w : seen)
        if (w.hwnd == game->parent)
            view = &w;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::vector<int>(game->rect, game->rect + 4), std::vector<int>(view->rect, view->rect + 4));
    EXPECT_GT(game->rect[2] - game->rect[0], 0);

    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();

    EXPECT_NE(out().find("hello bricks.vntl\n"), std::string::npos) << out();
    EXPECT_EQ(profilePosts(), 1);
    const std::string log = mainLog();
    const std::size_t firstEntry = log.find('\n') + 1;
    EXPECT_NE(log.find("VANTOR InitInstance", firstEntry), std::string::npos);
    EXPECT_EQ(log.find("VANTOR InitInstance"), log.find_first_not_of("0123456789:. ", firstEntry)) << log;
    EXPECT_NE(log.find(place + " -BaseUrl " + server.url("") + " -Script print('hello '..game.Name) --diagnostics"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("VANTOR ExitInstance"), std::string::npos);
}

TEST_F(VantorProgram, RegistrationModesEndAtOnceWithoutSettings) {
    for (const char* mode : {"/Regserver", "-unregserver"}) {
        auto vantor = start({mode, "-BaseUrl", server.url("")});
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << mode << err();
        EXPECT_EQ(profilePosts(), 0) << mode;
        EXPECT_EQ(mainLog().find("GlobalSettings"), std::string::npos) << mode;
        EXPECT_EQ(err().find("message box"), std::string::npos) << mode;
    }
}

TEST_F(VantorProgram, No3DAndNoGraphicsShowTheFrameWithoutADocument) {
    // No graphics, chosen in the user's saved render settings.
    std::filesystem::create_directories(home.path + "/data/Vantor");
    std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
        << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties>"
           "<token name=\"graphicsMode\">5</token></Properties></Item></vantor>";
    for (bool no3D : {true, false}) {
        std::vector<std::string> arguments{"--diagnostics"};
        if (no3D)
            arguments.insert(arguments.begin(), "-No3D");
        auto vantor = start(arguments);
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        int children = 0;
        std::string client;
        for (const Window& w : seen)
            if (w.cls == "MDICLIENT")
                client = w.hwnd;
        ASSERT_FALSE(client.empty()) << err();
        for (const Window& w : seen)
            if (w.parent == client)
                ++children;
        EXPECT_EQ(children, 0) << (no3D ? "No3D" : "graphics mode 5");
        closeMainFrame(seen);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
        std::filesystem::remove(home.path + "/data/Vantor/GlobalSettings7.xml");
        if (no3D)
            std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
                << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties>"
                   "<token name=\"graphicsMode\">5</token></Properties></Item></vantor>";
    }
}

TEST_F(VantorProgram, AFailingCommandLineScriptEndsTheProcess) {
    const std::string place = std::string(VANTOR_FIXTURES) + "/app/bricks.vntl";
    auto vantor = start({place, "-Script", "error('first fails')", "-Script", "print('second runs')"});
    EXPECT_EQ(vantor->wait(std::chrono::seconds(90)), 1) << err();
    EXPECT_NE(err().find("first fails"), std::string::npos) << err();
    EXPECT_EQ(out().find("second runs"), std::string::npos);

    // A syntax error fails the same way.
    auto again = start({"-Script", "local x = "});
    EXPECT_EQ(again->wait(std::chrono::seconds(90)), 1) << err();
}

// A command-line script that never ends is stopped by the script timeout
// (one second, from the user's saved settings) with the engine's timeout
// message, and fails as any failing command-line script does: start-up
// ends instead of hanging at full speed for good.
TEST_F(VantorProgram, ARunawayCommandLineScriptIsStoppedByTheTimeout) {
    std::filesystem::create_directories(home.path + "/data/Vantor");
    std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
        << "<vantor version=\"4\"><Item class=\"DebugSettings\"><Properties>"
           "<int name=\"scriptTimeout\">1</int></Properties></Item></vantor>";
    for (const char* body : {"while true do end", "pcall(function() while true do end end) print('went on')"}) {
        SCOPED_TRACE(body);
        auto vantor = start({"-Script", std::string("print('Runaway starts') ") + body});
        EXPECT_EQ(vantor->wait(std::chrono::seconds(90)), 1) << out() << err();
        EXPECT_NE(out().find("Runaway starts"), std::string::npos) << out() << err();
        EXPECT_NE((out() + err()).find("Game script timout"), std::string::npos) << out() << err();
        EXPECT_EQ(out().find("went on"), std::string::npos);
    }
}

TEST_F(VantorProgram, ASettingsErrorIsShownAndEndsTheProcess) {
    // The program beside its own "AppSettings.xml", whose content folder
    // does not exist.
    const std::string folder = home.path + "/program";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/vantor";
    std::filesystem::copy_file(VANTOR_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(folder + "/AppSettings.xml") << "<Settings><ContentFolder>no-such-folder</ContentFolder></Settings>";
    auto vantor = start({"--diagnostics"}, program);
    // The error shows in a message box on the display; Enter answers it.
    const std::vector<Window> seen =
        waitForWindow([](const Window& w) { return w.cls == "#32770" && w.text == "Vantor"; });
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Window& w) { return w.cls == "#32770"; })) << err();
    awaitKeyboardIn("Vantor");
    vntui({"key", "return"});
    EXPECT_EQ(vantor->wait(std::chrono::seconds(90)), 1) << err();
    const std::string expected = "The path '" + folder + "/no-such-folder' does not exist";
    EXPECT_NE(err().find("message box \"Vantor\": " + expected), std::string::npos) << err();
}

// The CFrame element of each named part of a saved place, by name.
std::map<std::string, std::string> cframes(const std::string& place) {
    std::map<std::string, std::string> found;
    const std::regex item(
        R"re(<CoordinateFrame name="CFrame">([\s\S]*?)</CoordinateFrame>[\s\S]*?<string name="Name">([^<]*)</string>)re");
    const std::string text = readBytes(place);
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it)
        found[(*it)[2]] = (*it)[1];
    return found;
}

// One coordinate ("X", "Y" or "Z") of a saved CFrame element; NaN when
// absent.
double coordinate(const std::string& cframe, const std::string& axis) {
    std::smatch found;
    if (!std::regex_search(cframe, found, std::regex("<" + axis + ">([^<]*)</" + axis + ">")))
        return std::nan("");
    return std::stod(found[1]);
}

// The CoordinateFrame element of the first camera of a saved place; empty
// without one.
std::string savedCamera(const std::string& place) {
    std::smatch found;
    const std::string text = readBytes(place);
    if (!std::regex_search(
            text, found,
            std::regex(
                R"re(<Item class="Camera"[\s\S]*?<CoordinateFrame name="CoordinateFrame">([\s\S]*?)</CoordinateFrame>)re")))
        return std::string();
    return found[1];
}

// The game window (the child "Vantor" with id 1) among the windows.
const Window* gameWindow(const std::vector<Window>& list) {
    for (const Window& w : list)
        if (w.text == "Vantor" && w.id == 1)
            return &w;
    return nullptr;
}

// vantor with --diagnostics on a copy of the three bricks, its main frame
// shown and the program idle.
class VantorBricks : public VantorProgram {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
        original = cframes(place);
        ASSERT_EQ(original.size(), 3u) << readBytes(place);
        vantor = start({place, "--diagnostics"});
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        ASSERT_FALSE(seen.empty()) << err();
        settle();
    }

    const std::string place = home.path + "/bricks.vntl";
    std::map<std::string, std::string> original;
    std::unique_ptr<Process> vantor;
    std::vector<Window> seen;
};

TEST_F(VantorProgram, UndoThenSaveKeepsThePlaceAsItWas) {
    // Automatic graphics (the scene graph) and OpenGL stable, chosen in the
    // user's saved render settings, show the place through the same camera.
    for (const std::string mode : {"1", "2"}) {
        SCOPED_TRACE("graphicsMode " + mode);
        std::filesystem::create_directories(home.path + "/data/Vantor");
        std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
            << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties>"
               "<token name=\"graphicsMode\">"
            << mode << "</token></Properties></Item></vantor>";
        const std::string place = home.path + "/bricks.vntl";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::map<std::string, std::string> original = cframes(place);
        ASSERT_EQ(original.size(), 3u) << readBytes(place);
        auto vantor = start({place, "--diagnostics"});
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        ASSERT_FALSE(seen.empty()) << err();
        settle();
        // Nothing to undo yet: the item is disabled with an empty name.
        EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 0 checked 0 text \"&Undo \\tCtrl+Z\"\n");
        // The grey brick in the middle of the place, clicked at the centre of
        // its top face, then Delete.
        const std::vector<Window> laidOut = windows();
        const auto game = std::find_if(laidOut.begin(), laidOut.end(),
                                       [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
        ASSERT_NE(game, laidOut.end());
        const std::pair<int, int> top = shownByDefaultCamera(game->rect, {0.0, 1.2, 0.0});
        vntui({"click", std::to_string(top.first) + "," + std::to_string(top.second)});
        settle();
        vntui({"key", "delete"});
        settle();
        EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Delete\\tCtrl+Z\"\n");
        vntui({"key", "ctrl+s"});
        settle();
        EXPECT_EQ(cframes(place).size(), 2u);
        vntui({"key", "ctrl+z"});
        settle();
        EXPECT_EQ(vntui({"command-ui", "57644"}), "enabled 1 checked 0 text \"&Redo Delete\\tCtrl+Y\"\n");
        vntui({"key", "ctrl+s"});
        settle();
        EXPECT_EQ(cframes(place), original);
        closeMainFrame(seen);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    }
}

TEST_F(VantorBricks, DragThenUndoThenSaveKeepsThePlaceAsItWas) {
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    const std::pair<int, int> from = shownByDefaultCamera(game->rect, {0.5, 1.2, -0.5});
    const std::pair<int, int> to = shownByDefaultCamera(game->rect, {5.0, 1.2, -0.9});
    // The grey brick dragged onto the red one through the mouse the view
    // holds: the drag is the waypoint that Undo names, and it moved the
    // grey brick alone.
    vntui({"drag", std::to_string(from.first) + "," + std::to_string(from.second),
           std::to_string(to.first) + "," + std::to_string(to.second)});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo PartDragTool\\tCtrl+Z\"\n");
    vntui({"key", "ctrl+s"});
    settle();
    // Brick1 is the grey brick.
    std::map<std::string, std::string> others = original;
    others.erase("Brick1");
    std::map<std::string, std::string> dragged = cframes(place);
    EXPECT_NE(dragged["Brick1"], original["Brick1"]);
    // On top of the red brick, not hung on its side.
    EXPECT_NEAR(coordinate(dragged["Brick1"], "Y"), 1.8, 1e-4) << dragged["Brick1"];
    dragged.erase("Brick1");
    EXPECT_EQ(dragged, others);
    // Two steps out, then Undo: the brick goes back, the view stays out.
    for (int i = 0; i < 2; ++i) {
        vntui({"key", "o"});
        settle();
    }
    vntui({"key", "ctrl+z"});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57644"}), "enabled 1 checked 0 text \"&Redo PartDragTool\\tCtrl+Y\"\n");
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_EQ(cframes(place), original);
    const std::string camera = savedCamera(place);
    ASSERT_FALSE(camera.empty());
    const double back = std::hypot(coordinate(camera, "Y") - 5.0, coordinate(camera, "Z") - 5.0);
    EXPECT_GT(back, 1.0) << camera;
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorBricks, ADragThatMovesNothingAddsNoUndoStep) {
    // The grey brick taken by its top and dragged up into the sky, where
    // there is nothing to lay it on: it stays, three times over.
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    const std::pair<int, int> from = shownByDefaultCamera(game->rect, {0.5, 1.2, -0.5});
    const std::string sky = std::to_string(from.first) + "," + std::to_string(game->rect[1] + 5);
    for (int i = 0; i < 3; ++i) {
        vntui({"drag", std::to_string(from.first) + "," + std::to_string(from.second), sky});
        settle();
    }
    vntui({"key", "ctrl+s"});
    settle();
    ASSERT_EQ(cframes(place), original);
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 0 checked 0 text \"&Undo \\tCtrl+Z\"\n");
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorBricks, DragAtTheDefaultZoomLaysTheBrickOnItsNeighbour) {
    // The place's own camera: the grey brick, taken by its top, dragged onto
    // the far end of the red one's top (nearer than that, the grey brick
    // would come within six studs of the camera and stays where it was).
    // Game Layout gives the game the whole frame, so that the far end
    // shows beside the panes' room.
    vntui({"command", "33013"});
    settle();
    const std::vector<Window> laidOut = windows();
    const auto game =
        std::find_if(laidOut.begin(), laidOut.end(), [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    ASSERT_NE(game, laidOut.end());
    const std::pair<int, int> from = shownByDefaultCamera(game->rect, {0.5, 1.2, -0.5});
    const std::pair<int, int> to = shownByDefaultCamera(game->rect, {5.0, 1.2, -0.9});
    vntui({"drag", std::to_string(from.first) + "," + std::to_string(from.second),
           std::to_string(to.first) + "," + std::to_string(to.second)});
    settle();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo PartDragTool\\tCtrl+Z\"\n");
    vntui({"key", "ctrl+s"});
    settle();
    std::map<std::string, std::string> dragged = cframes(place);
    const std::string brick = dragged["Brick1"];
    EXPECT_NEAR(coordinate(brick, "Y"), 1.8, 1e-4) << brick;
    EXPECT_GT(coordinate(brick, "X"), 2.0) << brick;
    dragged.erase("Brick1");
    std::map<std::string, std::string> others = original;
    others.erase("Brick1");
    EXPECT_EQ(dragged, others);
    vntui({"key", "ctrl+z"});
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_EQ(cframes(place), original);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, RunPauseRunResetBringsThePlaceBack) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    // A loose part high above the bricks falls while the game runs.
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local p = Instance.new('Part') p.Name = 'Faller' p.Anchored = false "
                         "p.Position = Vector3.new(0, 60, 0) p.Parent = workspace "
                         "game:GetService('RunService').Stepped:connect(function() "
                         "if not said then said = true print('the game runs') end "
                         "if not fell and p.Position.y < 50 then fell = true print('the part fell') end end)"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    const std::map<std::string, std::string> before = cframes(place);
    ASSERT_EQ(before.count("Faller"), 1u) << readBytes(place);
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 0 checked 0 text \"\"\n");
    EXPECT_EQ(out().find("the game runs"), std::string::npos);

    vntui({"command", "32966"});
    waitUntil([&] { return out().find("the game runs") != std::string::npos; });
    EXPECT_NE(out().find("the game runs"), std::string::npos) << err();
    EXPECT_EQ(vntui({"command-ui", "32966"}), "enabled 0 checked 0 text \"\"\n");
    // Pause only once the part has visibly fallen, however slow the machine.
    waitUntil([&] { return out().find("the part fell") != std::string::npos; });
    ASSERT_NE(out().find("the part fell"), std::string::npos) << err();
    vntui({"command", "32967"});
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_NE(cframes(place)["Faller"], before.at("Faller"));
    vntui({"command", "32966"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"command", "32968"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    vntui({"key", "ctrl+s"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(cframes(place), before);
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 0 checked 0 text \"\"\n");
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, TheGamesExitClosesTheProgramInPlayMode) {
    std::vector<Window> seen;
    auto vantor = startAPlaceThatAsksToExit(seen);
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // A place of one's own has nobody to report.
    EXPECT_EQ(vntui({"command-ui", "33024"}), "enabled 0 checked 0 text \"\"\n");
    // Game Layout: play mode, ticked.
    EXPECT_EQ(vntui({"command-ui", "33013"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"command", "33013"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "33013"}), "enabled 1 checked 1 text \"\"\n");
    vntui({"command", "32966"});
    // Running the game changed nothing the user made: closing asks nothing.
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_NE(out().find("exit asked"), std::string::npos) << err();
    EXPECT_EQ(err().find("message box"), std::string::npos) << err();
}

TEST_F(VantorProgram, TheGamesExitClosesOnlyThePlaceInTheStudio) {
    std::vector<Window> seen;
    auto vantor = startAPlaceThatAsksToExit(seen);
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const auto hasGameWindow = [](const std::vector<Window>& list) {
        return std::any_of(list.begin(), list.end(), [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    };
    ASSERT_TRUE(hasGameWindow(windows()));
    vntui({"command", "32966"});
    waitUntil([&] { return out().find("exit asked") != std::string::npos; });
    // Running the game changed nothing the user made: the place closes
    // without a question.
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(err().find("message box"), std::string::npos) << err();
    // The place's window went; the program and its frame stay.
    const std::vector<Window> after = windows();
    EXPECT_FALSE(hasGameWindow(after));
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const Window& w) { return w.cls == "MDICLIENT"; }));
    closeMainFrame(seen);
    answerMessageBox("return", 5);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, PrintsItsVersion) {
    auto vantor = start({"--version"});
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_TRUE(std::regex_match(out(), std::regex(R"(vantor \d+\.\d+\.\d+\.\d+\n)"))) << out();
}

TEST_F(VantorProgram, ACrashLeavesADumpThatTheNextStartSends) {
    // Without a document: closing the frame then asks nothing.
    auto vantor = start({"-No3D", "--diagnostics", "-BaseUrl", server.url("")});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    vantor->signal(SIGSEGV);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 128 + SIGSEGV);
    // No message box at the crash.
    EXPECT_EQ(err().find("message box"), std::string::npos) << err();
    auto version = start({"--version"});
    version->wait(std::chrono::seconds(60));
    std::string number = out().substr(std::string("vantor ").size());
    number.pop_back();
    std::string dump;
    for (const std::string& name : logFiles())
        if (std::regex_match(name, std::regex("log_[0-9A-Fa-f]{5} .*\\.dmp")))
            dump = name;
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.substr(10), number + ".dmp");
    struct stat info {};
    ASSERT_EQ(stat((home.path + "/data/Vantor/logs/" + dump).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // DontReport leaves the dump where it is.
    const std::string settings = home.path + "/data/Vantor/GlobalSettings7.xml";
    auto reporting = [&](int value) {
        std::ofstream(settings) << "<vantor version=\"4\"><Item class=\"DebugSettings\"><Properties>"
                                   "<token name=\"errorReporting\">"
                                << value << "</token></Properties></Item></vantor>";
    };
    // One run of the studio, closed once `handled` holds (what the start
    // does with the dump runs beside the frame; a minute bounds a hang).
    // The server's report page about the last run's crash, answered by
    // discarding the reports through its App object.
    environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
    bool hadFiles = false;
    auto discardOnTheReportPage = [&] {
        const std::string uri = "uri=\"" + server.url("/Error/ReportDialog.aspx") + "\"";
        std::string page;
        const bool shown = waitUntil([&] {
            std::istringstream lines(vntui({"web"}));
            for (std::string line; std::getline(lines, line);)
                if (line.find(uri) != std::string::npos && line.find("busy=0") != std::string::npos)
                    page = line.substr(4, line.find(' ', 4) - 4);
            return !page.empty();
        });
        ASSERT_TRUE(shown) << vntui({"web"}) << err();
        vntui({"web-eval", page,
               "(async function () { window.had = await external.HasErrorFiles;"
               " await external.DeleteErrorFiles(); window.done = true; })(); 1"});
        EXPECT_TRUE(waitUntil([&] { return vntui({"web-eval", page, "window.done === true"}) == "true\n"; }));
        hadFiles = vntui({"web-eval", page, "window.had"}) == "true\n";
        vntui({"web-eval", page, "window.close(); 1"});
    };
    auto runOnce = [&](bool asks, const std::function<bool()>& handled) {
        auto again = start({"-No3D", "--diagnostics", "-BaseUrl", server.url("")});
        if (asks)
            discardOnTheReportPage();
        const std::vector<Window> shown = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        waitUntil(handled);
        closeMainFrame(shown);
        EXPECT_EQ(again->wait(std::chrono::seconds(60)), 0) << err();
    };
    auto holds = [&](const std::string& subfolder) {
        const std::vector<std::string> names = logFiles(subfolder);
        return std::find(names.begin(), names.end(), dump) != names.end();
    };
    auto dumpPosts = [&] {
        std::vector<HttpRequest> posts;
        for (const HttpRequest& r : server.requests())
            if (r.method == "POST" && r.target.rfind("/Error/Dmp.ashx?filename=", 0) == 0)
                posts.push_back(r);
        return posts;
    };
    // Left alone: nothing to wait for (the dump stays where it is).
    reporting(0);
    runOnce(false, [] { return true; });
    EXPECT_TRUE(holds(""));
    EXPECT_TRUE(dumpPosts().empty());

    // Without settings the studio asks through the report page, which
    // here discards: the dump goes to the archive unsent.
    std::filesystem::remove(settings);
    runOnce(true, [&] { return holds("archive"); });
    EXPECT_TRUE(hadFiles);
    EXPECT_TRUE(dumpPosts().empty());
    EXPECT_FALSE(holds(""));
    ASSERT_TRUE(holds("archive"));
    const std::string logs = home.path + "/data/Vantor/logs/";
    std::filesystem::rename(logs + "archive/" + dump, logs + dump);

    // Report: the dump and its run's logs go to the archive and are sent.
    reporting(2);
    runOnce(false, [&] { return holds("archive") && !dumpPosts().empty(); });
    EXPECT_FALSE(holds(""));
    EXPECT_TRUE(holds("archive"));
    const std::vector<HttpRequest> posts = dumpPosts();
    ASSERT_FALSE(posts.empty());
    bool sentDump = false;
    for (const HttpRequest& r : posts) {
        const std::string body = testing_support::gunzip(r.body).value_or(std::string());
        if (body.rfind("VANTOR CRASH DUMP 1\n", 0) == 0)
            sentDump = true;
    }
    EXPECT_TRUE(sentDump);
}

// The window of that text among the windows; null when there is none.
const Window* named(const std::vector<Window>& list, const std::string& text) {
    for (const Window& w : list)
        if (w.text == text)
            return &w;
    return nullptr;
}

std::string centreLeft(const Window& w, int fromLeft) {
    return std::to_string(w.rect[0] + fromLeft) + "," + std::to_string((w.rect[1] + w.rect[3]) / 2);
}

TEST_F(VantorProgram, AClickOnFileOpensItsMenuAndTheRunButtonRunsTheGame) {
    const std::string place = home.path + "/Sample.vntl";
    std::filesystem::copy_file(std::string(VANTOR_CONTENT) + "/places/Sample.vntl", place);
    auto vantor = start({place, "--diagnostics", "-Script",
                         "game:GetService('RunService').Stepped:connect(function() "
                         "if not said then said = true print('the game runs') end end)"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const std::vector<Window> shown = windows();
    // The menu bar and the three tool bars, in the frame.
    const Window* menu = named(shown, "Menu Bar");
    const Window* test = named(shown, "Test");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(test, nullptr);
    EXPECT_NE(named(shown, "Standard"), nullptr);
    EXPECT_NE(named(shown, "Camera"), nullptr);
    EXPECT_EQ(named(shown, "File"), nullptr);
    // "File" is the menu bar's first item.
    vntui({"click", centreLeft(*menu, 24)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const std::vector<Window> opened = windows();
    const Window* popup = named(opened, "File");
    ASSERT_NE(popup, nullptr) << "no File menu";
    EXPECT_GT(popup->rect[3] - popup->rect[1], 100);
    vntui({"key", "esc"});
    vntui({"key", "esc"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(named(windows(), "File"), nullptr);
    // Run is the first button of the Test bar (after its gripper).
    EXPECT_EQ(out().find("the game runs"), std::string::npos);
    vntui({"click", centreLeft(*test, 18)});
    waitUntil([&] { return out().find("the game runs") != std::string::npos; }, 30);
    EXPECT_NE(out().find("the game runs"), std::string::npos) << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The parts of a saved place: name, then the centre and the size.
std::map<std::string, std::pair<Vec, Vec>> savedParts(const std::string& place) {
    std::map<std::string, std::pair<Vec, Vec>> parts;
    const std::regex item(R"re(<CoordinateFrame name="CFrame">([\s\S]*?)</CoordinateFrame>[\s\S]*?)re"
                          R"re(<string name="Name">([^<]*)</string>\s*<Vector3 name="size">([\s\S]*?)</Vector3>)re");
    const std::string text = readBytes(place);
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it) {
        const std::string frame = (*it)[1], size = (*it)[3];
        parts[(*it)[2]] = {Vec{coordinate(frame, "X"), coordinate(frame, "Y"), coordinate(frame, "Z")},
                           Vec{coordinate(size, "X"), coordinate(size, "Y"), coordinate(size, "Z")}};
    }
    return parts;
}

TEST_F(VantorProgram, APlaceWithoutACameraOpensWithAllItsPartsInView) {
    const std::string place = home.path + "/Sample.vntl";
    std::filesystem::copy_file(std::string(VANTOR_CONTENT) + "/places/Sample.vntl", place);
    const auto parts = savedParts(place);
    ASSERT_EQ(parts.size(), 4u) << readBytes(place);
    ASSERT_TRUE(savedCamera(place).empty());
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The camera the place opened with, saved: every corner of every part
    // lies in front of it and inside the game window.
    vntui({"key", "ctrl+s"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const std::string camera = savedCamera(place);
    ASSERT_FALSE(camera.empty()) << readBytes(place);
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    std::array<Vec, 3> rotation{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation[row][column] = coordinate(camera, "R" + std::to_string(row) + std::to_string(column));
    const Vec eye{coordinate(camera, "X"), coordinate(camera, "Y"), coordinate(camera, "Z")};
    for (const auto& [name, part] : parts)
        for (int corner = 0; corner < 8; ++corner) {
            Vec point = part.first;
            for (int axis = 0; axis < 3; ++axis)
                point[axis] += ((corner >> axis) & 1 ? 0.5 : -0.5) * part.second[axis];
            const auto shown = shownByCamera(game->rect, eye, rotation, point);
            EXPECT_TRUE(shown.second) << name << " behind the camera";
            EXPECT_GE(shown.first.first, game->rect[0]) << name;
            EXPECT_LE(shown.first.first, game->rect[2]) << name;
            EXPECT_GE(shown.first.second, game->rect[1]) << name;
            EXPECT_LE(shown.first.second, game->rect[3]) << name;
        }
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, ARunawayScriptIsStoppedAndTheStudioKeepsAnswering) {
    // A timeout of one second, chosen in the user's saved settings.
    std::filesystem::create_directories(home.path + "/data/Vantor");
    std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
        << "<vantor version=\"4\"><Item class=\"DebugSettings\"><Properties>"
           "<int name=\"scriptTimeout\">1</int></Properties></Item></vantor>";
    const std::string place = home.path + "/RunawayScript.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/RunawayScript.vntl", place);
    // A place script run with Run, and one a command-line script starts.
    const std::vector<std::vector<std::string>> starts{
        {place, "--diagnostics"},
        {"--diagnostics", "-Script",
         "local s = Instance.new('Script') s.Source = 'print(\"Runaway starts\") while true do end' "
         "s.Parent = workspace game:GetService('RunService'):Run()"},
    };
    for (const auto& arguments : starts) {
        SCOPED_TRACE(arguments.size());
        auto vantor = start(arguments);
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        ASSERT_FALSE(seen.empty()) << err();
        if (arguments.size() == 2) {
            vntui({"wait-idle", "2000"});  // never idle while the game runs
            vntui({"command", "32966"});
        }
        waitUntil([&] { return out().find("Runaway starts") != std::string::npos; });
        ASSERT_NE(out().find("Runaway starts"), std::string::npos) << err();
        // Without a timeout the studio never answers again. The script's
        // time limit stops it; the wait's bound, a few of vntui's minutes,
        // is one only a hang reaches (a loaded machine takes far longer
        // than the limit to get there).
        vntui::Outcome idle;
        idle.status = 1;
        for (int attempt = 0; attempt < 4 && idle.status != 0; ++attempt)
            idle = testing_support::callVntui({"wait-idle", "60000"}, home.path);
        EXPECT_EQ(idle.status, 0) << idle.err;
        EXPECT_NE((out() + err()).find("Game script timout"), std::string::npos) << out() << err();
        closeMainFrame(seen);
        vantor->wait(std::chrono::seconds(60));
    }
}

TEST_F(VantorBricks, ShiftF1AndEngineStatsShowTheStatistics) {
    // The keys go to the game once the view has been clicked (on the sky).
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    vntui({"click", std::to_string((game->rect[0] + game->rect[2]) / 2) + "," + std::to_string(game->rect[1] + 120)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32981"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"key", "shift+f1"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32981"}), "enabled 1 checked 1 text \"\"\n");
    vntui({"command", "32981"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32981"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"command", "32981"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32981"}), "enabled 1 checked 1 text \"\"\n");
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, TheFrameOpensOverTheWorkAreaThenWhereItWasLeft) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics"});
    std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    seen = windows();
    const Window* client = nullptr;
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            client = &w;
    ASSERT_NE(client, nullptr);
    const Window* frame = nullptr;
    const Window* document = nullptr;
    for (const Window& w : seen) {
        if (w.hwnd == client->parent)
            frame = &w;
        if (w.parent == client->hwnd)
            document = &w;
    }
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(document, nullptr);
    // The X server's screen, which has no panels: the work area is all of it.
    EXPECT_EQ(std::vector<int>(frame->rect, frame->rect + 4), (std::vector<int>{0, 0, 1280, 1024}));
    // The document is maximised: it covers the client area.
    EXPECT_LE(document->rect[0], client->rect[0]);
    EXPECT_LE(document->rect[1], client->rect[1]);
    EXPECT_GE(document->rect[2], client->rect[2]);
    EXPECT_GE(document->rect[3], client->rect[3]);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();

    // A placement saved earlier (here written by hand) is where it opens.
    std::ofstream(home.path + "/config/Vantor/registry.reg", std::ios::app)
        << "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\Settings]\n"
           "\"CMainFrameV2\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,"
           "00,00,00,00,64,00,00,00,32,00,00,00,84,03,00,00,8a,02,00,00\n";
    auto again = start({place, "--diagnostics"});
    const std::vector<Window> placed = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(placed.empty()) << err();
    for (const Window& w : placed)
        if (w.cls == "MDICLIENT") {
            const auto owner =
                std::find_if(placed.begin(), placed.end(), [&](const Window& f) { return f.hwnd == w.parent; });
            ASSERT_NE(owner, placed.end());
            EXPECT_EQ(std::vector<int>(owner->rect, owner->rect + 4), (std::vector<int>{100, 50, 900, 650}));
        }
    closeMainFrame(placed);
    EXPECT_EQ(again->wait(std::chrono::seconds(60)), 0) << err();
}

// A FIFO where a settings file or a marker belongs holds nothing up: the
// studio starts, says on the standard error that it did not read the
// registry file, and closes in order, leaving the FIFOs where they were.
TEST_F(VantorProgram, FifosInPlaceOfTheSettingsAndMarkersNeitherBlockNorStopTheStart) {
    const std::string folder = home.path + "/config/Vantor/";
    std::filesystem::remove(folder + "registry.reg");
    const char* const names[] = {"registry.reg", "gamma-changed", "display-modes-changed"};
    for (const char* name : names)
        ASSERT_EQ(::mkfifo((folder + name).c_str(), 0600), 0) << name;
    auto vantor = start({"--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Window& w) { return w.cls == "MDICLIENT"; })) << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_NE(err().find("vantor: " + folder + "registry.reg is a FIFO, not a regular file: not read\n"),
              std::string::npos)
        << err();
    for (const char* name : names)
        EXPECT_TRUE(std::filesystem::is_fifo(folder + name)) << name;
}

TEST_F(VantorProgram, TheWorkspacesFrameRateIsMeasured) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor =
        start({place, "--diagnostics", "-Script",
               "delay(3, function() print('fps ' .. game:GetService('Stats').Workspace.FPS:GetValue()) end)"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    waitUntil([&] { return out().find("fps ") != std::string::npos; });
    const std::size_t at = out().find("fps ");
    ASSERT_NE(at, std::string::npos) << err();
    EXPECT_GT(std::atof(out().c_str() + at + 4), 1.0) << out();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Reads the CLIPBOARD selection as `target` through a client of the test's
// own (the large transfers in increments); false when nobody answers.
bool readClipboard(const char* target, std::string* out) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom property = XInternAtom(display, "VANTOR_TEST_CLIP", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, target, False), property,
                      window, CurrentTime);
    XFlush(display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto next = [&](int type, XEvent* e) {
        while (std::chrono::steady_clock::now() < end) {
            if (XCheckTypedWindowEvent(display, window, type, e))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    const auto take = [&](Atom* type, std::string* bytes) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, type, &format, &count,
                               &after, &data) != Success)
            return false;
        const std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
        bytes->assign(reinterpret_cast<const char*>(data), count * unit);
        XFree(data);
        return true;
    };
    bool ok = false;
    XEvent e;
    if (next(SelectionNotify, &e) && e.xselection.property) {
        Atom type = 0;
        std::string bytes;
        ok = take(&type, &bytes);
        if (ok && type == incr) {
            // Each chunk arrives as a new value of the property; an empty
            // one ends the transfer.
            out->clear();
            for (ok = false; next(PropertyNotify, &e);) {
                if (e.xproperty.state != PropertyNewValue || e.xproperty.atom != property)
                    continue;
                if (!take(&type, &bytes))
                    break;
                if (bytes.empty()) {
                    ok = true;
                    break;
                }
                out->append(bytes);
            }
        } else if (ok) {
            *out = bytes;
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return ok;
}

// A PNG's pixels as RGB rows, top first; false when it does not decode.
bool decodePng(const std::string& bytes, int* width, int* height, std::vector<std::uint8_t>* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    image.format = PNG_FORMAT_RGB;
    rgb->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr))
        return false;
    *width = int(image.width);
    *height = int(image.height);
    return true;
}

// The picture on the clipboard, as other programs read it (image/png).
bool clipboardPicture(int* width, int* height, std::vector<std::uint8_t>* rgb) {
    std::string png;
    return readClipboard("image/png", &png) && decodePng(png, width, height, rgb);
}

// The picture on the clipboard once there is one: a loaded machine may not
// have handled the key that copies it yet (a bound only a lost key reaches).
bool awaitClipboardPicture(int* width, int* height, std::vector<std::uint8_t>* rgb) {
    return testing_support::waitUntil([&] { return clipboardPicture(width, height, rgb); }, 120);
}

TEST_F(VantorBricks, AltPrintScreenCopiesTheGameWindowsPictureToTheClipboard) {
    const std::vector<Window> laidOut = windows();
    const Window* game = gameWindow(laidOut);
    ASSERT_NE(game, nullptr);
    // The keys go to the game once the view has been clicked (on the sky).
    vntui({"click", std::to_string((game->rect[0] + game->rect[2]) / 2) + "," + std::to_string(game->rect[1] + 120)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The picture has the window's size as it was copied: on a loaded
    // machine the frame may still be laying out its panes, and the key may
    // not have been handled yet when the clipboard is read (which then
    // still holds the previous try's picture), so the copy is taken again
    // until the window keeps its size across one and the picture has that
    // size (a bound only a frame that never settles, or a copy that never
    // has the window's size, reaches).
    int width = 0, height = 0;
    std::vector<std::uint8_t> copied;
    std::vector<Window> now;
    for (int tries = 0; tries < 20; ++tries) {
        const std::vector<Window> before = windows();
        vntui({"key", "alt+print"});
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        ASSERT_TRUE(awaitClipboardPicture(&width, &height, &copied)) << err();
        now = windows();
        const Window* was = gameWindow(before);
        game = gameWindow(now);
        ASSERT_NE(game, nullptr);
        if (was && std::equal(was->rect, was->rect + 4, game->rect) && width == game->rect[2] - game->rect[0] &&
            height == game->rect[3] - game->rect[1])
            break;
    }
    EXPECT_EQ(width, game->rect[2] - game->rect[0]);
    EXPECT_EQ(height, game->rect[3] - game->rect[1]);

    const std::string shot = home.path + "/game.png";
    vntui({"snapshot", "--title", "Vantor", shot});
    int shotWidth = 0, shotHeight = 0;
    std::vector<std::uint8_t> shown;
    ASSERT_TRUE(decodePng(readBytes(shot), &shotWidth, &shotHeight, &shown));
    ASSERT_EQ(shotWidth, width);
    ASSERT_EQ(shotHeight, height);
    const std::size_t centre = (std::size_t(height / 2) * std::size_t(width) + std::size_t(width / 2)) * 3;
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(int(copied[centre + c]), int(shown[centre + c]), 8) << "channel " << c;
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The game host's window takes the same key: its frame's one accelerator.
TEST_F(VantorProgram, AltPrintScreenCopiesTheGameHostsPictureToo) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto host = start({place, "--window", "320x240", "--seconds", "60", "--diagnostics"}, VNTHOST_PROGRAM);
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Game"; });
    const Window* game = nullptr;
    for (const Window& w : seen)
        if (w.text == "Game")
            game = &w;
    ASSERT_NE(game, nullptr) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    vntui({"click", std::to_string((game->rect[0] + game->rect[2]) / 2) + "," + std::to_string(game->rect[1] + 40)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    vntui({"key", "alt+print"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    int width = 0, height = 0;
    std::vector<std::uint8_t> copied;
    ASSERT_TRUE(awaitClipboardPicture(&width, &height, &copied)) << err();
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    host->signal(SIGTERM);
    host->wait(std::chrono::seconds(60));
}

// Automation: the program started for other programs, driven with gdbus
// one call at a time as a shell user drives it.
class VantorAutomation : public VantorProgram {
protected:
    // The output of one gdbus call (its error text when it fails).
    std::string gdbus(const std::string& path, const std::string& method, std::vector<std::string> args = {}) {
        // The bus's own 25-second reply bound is for interactive calls: a
        // call here waits as long as the process bound does.
        std::vector<std::string> line{
            "/usr/bin/gdbus", "call", "--session", "--dest", "org.vantor.Automation", "--object-path", path,
            "--method",       method, "--timeout", "110"};
        line.insert(line.end(), args.begin(), args.end());
        const std::string out = home.path + "/gdbus-out.txt", err = home.path + "/gdbus-err.txt";
        Process call(line, {}, out, err);
        const int status = call.wait(std::chrono::seconds(120));
        return status == 0 ? readBytes(out) : "error: " + readBytes(err);
    }
    // The object path in a reply "(objectpath '/…',)".
    static std::string pathIn(const std::string& reply) {
        const std::size_t open = reply.find('\'');
        return open == std::string::npos ? "" : reply.substr(open + 1, reply.find('\'', open + 1) - open - 1);
    }
    std::unique_ptr<Process> startServer(std::vector<std::string> arguments = {"/Automation"}) {
        auto vantor = start(arguments);
        Process wait({"/usr/bin/gdbus", "wait", "--session", "--timeout", "90", "org.vantor.Automation"}, {},
                     home.path + "/wait-out.txt", home.path + "/wait-err.txt");
        EXPECT_EQ(wait.wait(std::chrono::seconds(120)), 0) << err();
        return vantor;
    }
    std::string newApp() {
        return pathIn(gdbus("/org/vantor/Automation/class/App", "org.vantor.Automation.ClassFactory.CreateInstance"));
    }
};

TEST_F(VantorAutomation, AClientRunsScriptsInAGameUploadsItAndTheServerEndsWhenItsClientsAreGone) {
    auto vantor = startServer();
    const std::string app = newApp();
    ASSERT_EQ(app.rfind("/org/vantor/Automation/object/", 0), 0u);
    const std::string game = pathIn(gdbus(app, "org.vantor.IApp.CreateGame", {"0"}));
    ASSERT_FALSE(game.empty());
    // 42 is a Lua number: VT_R8.
    EXPECT_EQ(gdbus(game, "org.vantor.IWorkspace.ExecScript", {"return 6*7, 'x'", "@a(qv) []"}),
              "([(uint16 5, <42.0>), (8, <'x'>)],)\n");
    EXPECT_NE(gdbus(app, "org.vantor.IApp.CreateGame", {"1"})
                  .find("org.vantor.Automation.Error: 0x80070057 Vantor.App.2: requested WindowType is invalid"),
              std::string::npos);
    EXPECT_NE(gdbus(app, "org.vantor.Automation.Dispatch.Invoke", {"3", "@a(qv) []"}).find("0x80020003"),
              std::string::npos);
    EXPECT_NE(gdbus(game, "org.vantor.IWorkspace.ExecScript", {"error('boom')", "@a(qv) []"})
                  .find("0x80020009 Vantor.Workspace.1: DoExecScript failed because "),
              std::string::npos);
    const std::string refused =
        gdbus(game, "org.vantor.IWorkspace.ExecScript", {"game.Workspace.Parent = nil", "@a(qv) []"});
    EXPECT_NE(refused.find("DoExecScript failed because "), std::string::npos) << refused;
    EXPECT_NE(refused.find("The current security context cannot "), std::string::npos) << refused;

    ASSERT_EQ(gdbus(game, "org.vantor.IWorkspace.ExecScript",
                    {"Instance.new('Part', workspace).Name = 'Posted'", "@a(qv) []"}),
              "(@a(qv) [],)\n");
    const std::string content = pathIn(gdbus(game, "org.vantor.IWorkspace.Write"));
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(gdbus(content, "org.vantor.IContent.Upload", {server.url("/Data/Upload.ashx")}), "()\n");
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest posted = server.requests()[0];
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.header("Content-Encoding"), "gzip");
    EXPECT_NE(testing_support::gunzip(posted.body).value_or("(not gzip)").find("Posted"), std::string::npos);
    // The stream was read to its end: a second upload posts an empty body.
    EXPECT_EQ(gdbus(content, "org.vantor.IContent.Upload", {server.url("/Data/Upload.ashx")}), "()\n");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(testing_support::gunzip(server.requests()[1].body).value_or("(not gzip)"), "");

    // Every gdbus client has left: their objects go after the grace period
    // and the program, which has no window of its own, ends.
    EXPECT_EQ(vantor->wait(std::chrono::seconds(120)), 0) << err();
}

TEST_F(VantorAutomation, APlayWindowIsOpenedOnceAndAnUntrustedUploadSendsNothing) {
    // No trust switch: the loopback address is not trusted.
    std::ofstream(home.path + "/config/Vantor/registry.reg") << "REGEDIT4\n";
    auto vantor = startServer({"/Automation", "--diagnostics"});
    const std::string app = newApp();
    const std::string first = pathIn(gdbus(app, "org.vantor.IApp.CreateGame", {"2"}));
    ASSERT_FALSE(first.empty());
    const auto frames = [this] {
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        return std::count_if(seen.begin(), seen.end(), [](const Window& w) { return w.cls == "MDICLIENT"; });
    };
    EXPECT_EQ(frames(), 1);
    const std::string content = pathIn(gdbus(first, "org.vantor.IWorkspace.Write"));
    const std::string url = server.url("/Data/Upload.ashx");
    const std::string refused = gdbus(content, "org.vantor.IContent.Upload", {url});
    EXPECT_NE(refused.find("0x80004005 Vantor.Content.1: Untrusted Url: " + url), std::string::npos) << refused;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(VantorAutomation, ASecondPlayGameResetsTheUntouchedPlaceInTheSameWindow) {
    auto vantor = startServer({"/Automation", "--diagnostics"});
    const std::string app = newApp();
    ASSERT_FALSE(pathIn(gdbus(app, "org.vantor.IApp.CreateGame", {"2"})).empty());
    const auto frames = [this] {
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        return std::count_if(seen.begin(), seen.end(), [](const Window& w) { return w.cls == "MDICLIENT"; });
    };
    EXPECT_EQ(frames(), 1);
    // The second call resets the same play document: nothing in the new
    // place was edited (its camera only framed it), so nothing asks to be
    // saved, and the fresh game answers in the one window.
    const std::string reply = gdbus(app, "org.vantor.IApp.CreateGame", {"2"});
    const std::string again = pathIn(reply);
    ASSERT_FALSE(again.empty()) << reply << err();
    EXPECT_EQ(frames(), 1);
    EXPECT_EQ(gdbus(again, "org.vantor.IWorkspace.ExecScript", {"return #workspace:GetChildren() >= 0", "@a(qv) []"}),
              "([(uint16 11, <true>)],)\n");
}

TEST_F(VantorAutomation, RegserverWritesTheClassesAndTheServiceFileAndUnregserverTakesThemAway) {
    const std::string registry = home.path + "/config/Vantor/registry.reg";
    const std::string service = home.path + "/data/dbus-1/services/org.vantor.Automation.service";
    EXPECT_EQ(start({"/Regserver"})->wait(std::chrono::seconds(120)), 0) << err();
    const std::string written = readBytes(registry);
    EXPECT_NE(written.find("[HKEY_CLASSES_ROOT\\Vantor.App\\CurVer]\n@=\"Vantor.App.2\""), std::string::npos)
        << written;
    EXPECT_NE(written.find("[HKEY_CLASSES_ROOT\\Vantor.App\\CLSID]"), std::string::npos);
    EXPECT_EQ(readBytes(service), std::string("[D-BUS Service]\nName=org.vantor.Automation\nExec=") +
                                      std::filesystem::canonical(VANTOR_PROGRAM).string() + " /Automation\n");
    EXPECT_EQ(start({"/Unregserver"})->wait(std::chrono::seconds(120)), 0) << err();
    const std::string left = readBytes(registry);
    EXPECT_EQ(left.find("Vantor.App"), std::string::npos) << left;
    EXPECT_EQ(left.find("{EEC6B245-01BE-4A51-92BA-2AFDAF97581B}"), std::string::npos);
    EXPECT_NE(left.find("[HKEY_CLASSES_ROOT\\AppID]"), std::string::npos) << left;
    EXPECT_FALSE(std::filesystem::exists(service));
}

// Waits until the text of a file matches; the first group of the match, or
// empty when it never does.
// Without a display the automation server serves nothing: its objects
// open windows. It says so, naming the display, and ends with status 1.
TEST_F(VantorAutomation, WithoutADisplayTheServerSaysItNeedsOneAndEnds) {
    const struct {
        const char* what;
        const char* display;
        const char* said;
    } cases[] = {
        {"no DISPLAY", "", "vantor: error: there is no X display (DISPLAY is not set); "},
        {"a display that does not answer", ":987", "vantor: error: the X display \":987\" cannot be opened; "},
    };
    for (const auto& c : cases) {
        environment["DISPLAY"] = c.display;
        auto vantor = start({"/Automation"});
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 1) << c.what << ": " << err();
        EXPECT_NE(err().find(c.said), std::string::npos) << c.what << ": " << err();
        EXPECT_NE(err().find("the automation server (/Automation) need"), std::string::npos) << c.what;
    }
}

std::string waitForText(const std::string& file, const std::string& pattern, int seconds = 120) {
    const std::regex wanted(pattern);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::smatch found;
        const std::string text = readBytes(file);
        if (std::regex_search(text, found, wanted))
            return found.size() > 1 ? found[1].str() : found[0].str();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::string();
}

// A UDP port of the loopback address that nothing listens on now.
int freeUdpPort() { return testing_support::unusedLoopbackPort(SOCK_DGRAM); }

// The pixels of RGB rows near the bricks place's red brick (bright red,
// 196 40 28) as the game draws it, lit or in shade.
int brickRedPixels(const std::vector<std::uint8_t>& rgb) {
    int red = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] > 140 && rgb[i + 1] < 90 && rgb[i + 2] < 90)
            ++red;
    return red;
}

// The server runs without a display; a player joins it on the display, is
// counted by the server's script, sees the red brick, sees a brick the
// server moves, and is told when the server goes.
TEST_F(VantorProgram, AServerWithoutADisplayServesAPlayerWhoSeesItsBricksAndItsEnd) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    std::map<std::string, std::string> headless = environment;
    headless["DISPLAY"] = "";
    const std::string serverOut = home.path + "/server-out.txt";
    const std::string serverScript =
        "local players = game:GetService('Players') "
        "players.PlayerAdded:connect(function() "
        "print('server sees ' .. #players:GetPlayers() .. ' player') "
        "delay(2, function() workspace.Brick2.Position = Vector3.new(4, 0.6, -8) end) end)";
    Process server({VANTOR_PROGRAM, "--server", place, "--port", "0", "-Script", serverScript}, headless, serverOut,
                   home.path + "/server-err.txt");
    const std::string port = waitForText(serverOut, R"(serving (\d+)\n)");
    ASSERT_FALSE(port.empty()) << readBytes(home.path + "/server-err.txt");
    ASSERT_NE(port, "0");
    const std::string address = "127.0.0.1:" + port;
    const std::string playerScript =
        "delay(0, function() while true do wait(0.2) local b = workspace:FindFirstChild('Brick2') "
        "if b and b.Position.z < -7 then print('the player sees the move') return end end end)";
    auto player = start({"--join", address, "--diagnostics", "-Script", playerScript});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "connected " + address + "\n").empty()) << err();
    EXPECT_FALSE(waitForText(serverOut, "server sees 1 player\n").empty()) << readBytes(serverOut);
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "the player sees the move\n").empty()) << out();

    // The game window shows the server's red brick (bright red, 196 40 28).
    // The first frames may come after the window (a loaded machine): the
    // window is looked at until it shows the brick, up to a bound only a
    // view that never draws reaches.
    ASSERT_NE(gameWindow(waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; })), nullptr);
    const std::string shot = home.path + "/game.png";
    std::vector<std::uint8_t> rgb;
    const auto drawBound = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    do {
        vntui({"wait-idle", "500"});  // never idle while the game runs
        vntui({"snapshot", "--id", "1", shot});
        int width = 0, height = 0;
        ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb)) << err();
    } while (brickRedPixels(rgb) <= 50 && std::chrono::steady_clock::now() < drawBound);
    EXPECT_GT(brickRedPixels(rgb), 50);
    // A player's window is in play mode: no command bars.
    EXPECT_EQ(vntui({"bars"}), "");

    // The server ends in order and the player hears of it.
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(std::chrono::seconds(60)), 0) << readBytes(home.path + "/server-err.txt");
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "disconnected " + address + "\n").empty()) << out();
    player->signal(SIGTERM);
    EXPECT_EQ(player->wait(std::chrono::seconds(60)), 0) << err();
}

// A point of the screen up to 12 pixels beside `view` (its rectangle's
// right and bottom are past its last pixels): to its right or left first
// (where the play layout's held mouse turned the camera rather than let
// the pointer go), else below or above it; false when the view fills the
// screen.
bool pointBesideTheView(Display* display, const Window& view, int* x, int* y) {
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const int* r = view.rect;
    const int cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
    const std::pair<int, int> candidates[] = {{std::min(r[2] + 11, width - 1), cy},
                                              {std::max(r[0] - 12, 0), cy},
                                              {cx, std::min(r[3] + 11, height - 1)},
                                              {cx, std::max(r[1] - 12, 0)}};
    for (const auto& c : candidates)
        if (c.first < r[0] || c.first >= r[2] || c.second < r[1] || c.second >= r[3]) {
            *x = c.first;
            *y = c.second;
            return true;
        }
    return false;
}

// The 3D view holds the pointer only for a drag: after a click in the
// studio's view or a game's, a pointer that moves on by absolute positions
// (a tablet's, a remote or virtual machine's, here the X server's test
// extension) leaves the view and stays where it was put, and no grab keeps
// it from another client.
TEST_F(VantorProgram, TheViewLetsThePointerGoAfterAClick) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"the studio's view", {place, "--diagnostics"}},
        {"a game's view", {"--play", place, "--diagnostics"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vantor = start(c.arguments);
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
        const Window* view = gameWindow(seen);
        ASSERT_NE(view, nullptr) << err();
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        int outX = 0, outY = 0;
        ASSERT_TRUE(pointBesideTheView(display, *view, &outX, &outY));
        // A click in the sky near the view's top.
        const int x = (view->rect[0] + view->rect[2]) / 2, y = view->rect[1] + 20;
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
        vntui({"wait-idle", "2000"});
        // The pointer goes out in steps, as a tablet moves it, each step
        // handled before the next; it stays where it was put.
        for (int step = 1; step <= 10; ++step) {
            XTestFakeMotionEvent(display, -1, x + (outX - x) * step / 10, y + (outY - y) * step / 10, 0);
            XSync(display, False);
            vntui({"wait-idle", "500"});
        }
        ::Window root = 0, child = 0;
        int rx = -1, ry = -1, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
        EXPECT_EQ(std::make_pair(rx, ry), std::make_pair(outX, outY));
        // No grab holds the pointer: another client takes it.
        EXPECT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                               GrabModeAsync, None, None, CurrentTime),
                  GrabSuccess);
        XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        vantor->signal(SIGTERM);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    }
    XCloseDisplay(display);
}

TEST_F(VantorProgram, PlayingAPlaceAloneGivesTheLocalPlayerACharacter) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({"--play", place, "-Script",
                         "delay(0, function() local p = game:GetService('Players') while not (p.LocalPlayer and "
                         "p.LocalPlayer.Character) do wait(0.2) end print('playing as ' .. p.LocalPlayer.Name) end)"});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "playing as Player\n").empty()) << out() << err();
    // The game changed the place; a signal closes it without saving.
    vantor->signal(SIGINT);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    EXPECT_EQ(readBytes(place), readBytes(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl"));
}

// Escape typed at the keyboard in a played game (after a click on its view,
// as a player gives it the keyboard) pauses the game and leaves the
// program answering: it lists its windows, counts its frames, and a close
// signal ends it in order.
TEST_F(VantorProgram, EscapeTypedInAPlayedGameLeavesItAnswering) {
    const std::string place = home.path + "/two_spawns.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/two_spawns.vntl", place);
    auto vantor = start({"--play", place, "--diagnostics"});
    const auto drawn = [&] {
        std::smatch m;
        const std::string text = vntui({"frames"});
        return std::regex_search(text, m, std::regex(R"(frames drawn=(\d+))")) ? std::stol(m[1]) : -1L;
    };
    ASSERT_TRUE(waitUntil([&] { return drawn() > 0; })) << err();
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    const Window* game = gameWindow(seen);
    ASSERT_NE(game, nullptr) << vntui({"windows"});
    vntui({"click", std::to_string((game->rect[0] + game->rect[2]) / 2) + "," +
                        std::to_string((game->rect[1] + game->rect[3]) / 2)});
    for (int i = 0; i < 2; ++i) {
        vntui({"key", "Escape"});
        EXPECT_GE(drawn(), 0) << "the channel stopped answering after Escape " << i;
        EXPECT_FALSE(windows().empty()) << readBytes(home.path + "/vntui-err.txt");
    }
    vantor->signal(SIGTERM);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Closing on SIGTERM is in order at any moment: a signal that comes while
// the program's libraries start (one of them starting a thread) waits for
// the program; later, the game server stops as asked.
TEST_F(VantorProgram, ASignalClosesAServerInOrderFromItsFirstInstant) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    const std::string loaded = home.path + "/library-started";
    for (const SignalMoment moment : {SignalMoment::LibraryStart, SignalMoment::SecondAfterStart}) {
        const bool early = moment == SignalMoment::LibraryStart;
        SCOPED_TRACE(early ? "while a library starts" : "a second after serving");
        prepareForSignal(moment, loaded);
        auto server = start({"--server", place, "--port", "0", "--headless"});
        ASSERT_TRUE(awaitSignalMoment(moment, loaded, [&] {
            return !waitForText(home.path + "/out.txt", "serving \\d+\n").empty();
        })) << err();
        server->signal(SIGTERM);
        EXPECT_EQ(server->wait(std::chrono::seconds(120)), 0) << err();
        EXPECT_NE(err().find("Closing on signal 15"), std::string::npos) << err();
    }
}

// The developers' host with a window closes in order on SIGTERM at any
// moment too: while its libraries start (the signal waits for the game to
// start, then ends it) and while the window waits for its messages.
TEST_F(VantorProgram, ASignalClosesTheWindowedHostInOrderFromItsFirstInstant) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    const std::string loaded = home.path + "/library-started";
    for (const SignalMoment moment : {SignalMoment::LibraryStart, SignalMoment::SecondAfterStart}) {
        const bool early = moment == SignalMoment::LibraryStart;
        SCOPED_TRACE(early ? "while a library starts" : "a second after the window shows");
        prepareForSignal(moment, loaded);
        auto host = start({place, "--window", "320x240", "--seconds", "100000", "--diagnostics"}, VNTHOST_PROGRAM);
        ASSERT_TRUE(awaitSignalMoment(moment, loaded, [&] {
            return !waitForWindow([](const Window& w) { return w.text == "Game"; }).empty();
        })) << err();
        host->signal(SIGTERM);
        EXPECT_EQ(host->wait(std::chrono::seconds(120)), 0) << err();
        // The summary of the game that was stopped.
        EXPECT_NE(out().find("Parts in the world: 3\n"), std::string::npos) << out() << err();
    }
}

// The web engine's processes start as from a shell, with no signal
// blocked, although the studio blocks the close signals in all its
// threads: a signal sent to one of them ends it.
TEST_F(VantorProgram, TheWebEnginesProcessesStartWithNoSignalBlocked) {
    auto vantor = start({"--diagnostics", "-BaseUrl", server.url("")});
    std::vector<pid_t> engine;
    ASSERT_TRUE(waitUntil([&] {
        engine.clear();
        DIR* proc = opendir("/proc");
        for (dirent* entry = proc ? readdir(proc) : nullptr; entry; entry = readdir(proc)) {
            const std::string pid = entry->d_name;
            if (std::atoi(pid.c_str()) > 0 &&
                readBytes("/proc/" + pid + "/environ").find("HOME=" + home.path + '\0') != std::string::npos &&
                readBytes("/proc/" + pid + "/cmdline").find("WebKit") != std::string::npos)
                engine.push_back(static_cast<pid_t>(std::atoi(pid.c_str())));
        }
        if (proc)
            closedir(proc);
        return !engine.empty();
    })) << err();
    // Neither close signal is blocked in any of them. A process blocks every
    // signal for a moment while it makes a thread, so the mask is read
    // until that moment has passed; a block it inherited stays.
    const auto closeSignalsBlocked = [](pid_t pid) {
        const std::string status = readBytes("/proc/" + std::to_string(pid) + "/status");
        std::smatch blocked;
        if (!std::regex_search(status, blocked, std::regex("SigBlk:\\s*([0-9a-f]+)")))
            return false;  // gone
        const unsigned long long mask = std::stoull(blocked[1], nullptr, 16);
        return (mask & ((1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)))) != 0;
    };
    for (const pid_t pid : engine)
        EXPECT_TRUE(waitUntil([&] { return !closeSignalsBlocked(pid); }))
            << "process " << pid << "\n"
            << readBytes("/proc/" + std::to_string(pid) + "/status");
    vantor->signal(SIGTERM);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// A studio closed by a signal keeps its modified place as a recovery copy,
// whether the signal came as its libraries started or once its window
// showed.
TEST_F(VantorProgram, ATerminatedStudioKeepsItsModifiedPlaceAsARecoveryCopy) {
    const std::string place = home.path + "/bricks.vntl";
    const std::string loaded = home.path + "/library-started";
    const std::string copy = home.path + "/data/Vantor/Test/Recovery-bricks.vntl";
    for (const SignalMoment moment : {SignalMoment::SecondAfterStart, SignalMoment::LibraryStart}) {
        const bool early = moment == SignalMoment::LibraryStart;
        SCOPED_TRACE(early ? "while a library starts" : "a second after the window shows");
        std::filesystem::remove(copy);
        std::filesystem::remove_all(home.path + "/data/Vantor/logs");
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place,
                                   std::filesystem::copy_options::overwrite_existing);
        prepareForSignal(moment, loaded);
        auto vantor = start({place, "--diagnostics", "-Script", "workspace.Brick1.Name = 'Renamed'"});
        ASSERT_TRUE(awaitSignalMoment(moment, loaded, [&] {
            return !waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; }).empty();
        })) << err();
        vantor->signal(SIGTERM);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(120)), 0) << err();
        EXPECT_NE(readBytes(copy).find("Renamed"), std::string::npos) << err();
        EXPECT_NE(mainLog().find(copy), std::string::npos);
        // The place itself is as it was: nothing was saved over it unasked.
        EXPECT_EQ(readBytes(place).find("Renamed"), std::string::npos);
    }
}

// A signal reaches the studio inside any message loop: here the message
// box that reports a place that does not open, which waits for an answer.
TEST_F(VantorProgram, ASignalClosesTheStudioWhileAMessageBoxWaits) {
    auto vantor = start({home.path + "/missing.vntl", "--diagnostics"});
    ASSERT_FALSE(waitForWindow([](const Window& w) { return w.cls == "#32770"; }).empty()) << err();
    vantor->signal(SIGTERM);
    // Start-up failed (the place did not open): status 1, in order.
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 1) << err();
    EXPECT_NE(err().find("Closing on signal 15"), std::string::npos) << err();
}

// A player whose join fails is told why in a message box and the program
// ends with status 1 once the box is answered: a server that does not
// answer (nothing listens on the port), and a server of another version,
// which refuses the connection.
TEST_F(VantorProgram, AFailedJoinSaysWhyAndEndsWithStatusOne) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    const struct {
        const char* name;
        bool otherVersion;  // a server of another version listens; else nothing does
        const char* cause;
    } cases[] = {
        {"nothing listens", false, "the server is not answering"},
        {"another version", true, "the server refused this program's version or password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Process> server;
        std::string port = std::to_string(freeUdpPort());
        if (c.otherVersion) {
            server =
                std::make_unique<Process>(std::vector<std::string>{VNTHOST_PROGRAM, place, "--server", "0", "--version",
                                                                   "another version", "--seconds", "100000"},
                                          environment, home.path + "/server-out.txt", home.path + "/server-err.txt");
            port = waitForText(home.path + "/server-out.txt", R"(listening (\d+)\n)");
            ASSERT_FALSE(port.empty()) << readBytes(home.path + "/server-err.txt");
        }
        // The game's script prints what the game window shows.
        const std::string shown = "local function seen(c) if c.className == 'Message' then print('shown: ' .. c.Text) "
                                  "end end for _, c in ipairs(workspace:GetChildren()) do seen(c) end "
                                  "workspace.ChildAdded:connect(seen)";
        auto player = start({"--join", "127.0.0.1:" + port, "--diagnostics", "-Script", shown});
        const std::vector<Window> seen =
            waitForWindow([&](const Window& w) { return w.text.find(std::string(c.cause)) != std::string::npos; });
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Window& w) {
            return w.text.find(c.cause) != std::string::npos;
        })) << err();
        // The window says it in the same words, not by the code's name.
        const std::string said = "Could not join the game at 127.0.0.1:" + port + ": " + c.cause + ".";
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Window& w) { return w.text == said; }));
        EXPECT_TRUE(waitUntil([&] { return out().find("shown: " + said + "\n") != std::string::npos; })) << out();
        EXPECT_EQ(out().find("shown: Could not connect"), std::string::npos) << out();
        EXPECT_TRUE(answerMessageBox("return"));
        EXPECT_EQ(player->wait(std::chrono::seconds(60)), 1) << err();
        if (server)
            server->terminate();
    }
}

// The developers' host's client joins the program's server with no flag
// about the version: both send and expect the build's version.
TEST_F(VantorProgram, TheHostsClientJoinsTheProgramsServer) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto server = start({"--server", place, "--port", "0", "--headless"});
    const std::string port = waitForText(home.path + "/out.txt", R"(serving (\d+)\n)");
    ASSERT_FALSE(port.empty()) << err();
    Process client({VNTHOST_PROGRAM, "--client", "127.0.0.1:" + port, "--seconds", "1"}, environment,
                   home.path + "/client-out.txt", home.path + "/client-err.txt");
    EXPECT_EQ(client.wait(std::chrono::seconds(120)), 0) << readBytes(home.path + "/client-out.txt");
    EXPECT_NE(readBytes(home.path + "/client-out.txt").find("connected 127.0.0.1:" + port + "\n"), std::string::npos)
        << readBytes(home.path + "/client-out.txt");
    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(std::chrono::seconds(60)), 0) << err();
}

// The processes the studio started for this test (its home is theirs).
std::vector<pid_t> processesOfHome(const std::string& home) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    for (dirent* entry = proc ? readdir(proc) : nullptr; entry; entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        const std::string environ = readBytes("/proc/" + std::string(entry->d_name) + "/environ");
        if (environ.find(std::string("HOME=") + home + '\0') != std::string::npos &&
            readBytes("/proc/" + std::string(entry->d_name) + "/cmdline").find("-script") != std::string::npos)
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}

TEST_F(VantorProgram, StartServerThenStartPlayerConnectWithoutAWebService) {
    // The test launches' port; another program on it would answer instead.
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53640);
    const bool taken = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    close(probe);
    if (taken)
        GTEST_SKIP() << "port 53640 is in use";
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The started programs write to the studio's own output.
    vntui({"command", "33032"});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "serving 53640\n").empty()) << out() << err();
    vntui({"command", "33033"});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "connected 127.0.0.1:53640\n").empty()) << out() << err();
    const std::vector<pid_t> started = processesOfHome(home.path);
    EXPECT_EQ(started.size(), 2u);
    for (pid_t pid : started)
        kill(pid, SIGTERM);
    for (pid_t pid : started)
        for (int i = 0; i < 600 && kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorProgram, BadGameSwitchesEndWithAUsageErrorAndHelpWritesNoLog) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string firstLine;
    };
    const Case cases[] = {
        {{"--port", "70000", "--server", "x.vntl"}, 2, "vantor: --port needs a whole number from 0 to 65535: 70000"},
        {{"--join", "127.0.0.1"}, 2, "vantor: --join needs HOST:PORT: 127.0.0.1"},
        {{"--play", "a.vntl", "--server", "b.vntl"},
         2,
         "vantor: --server cannot go with another of --server, --join and --play"},
        {{"--server", home.path + "/missing.vntl", "--headless"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(start(c.arguments)->wait(std::chrono::seconds(120)), c.status) << err();
        if (!c.firstLine.empty())
            EXPECT_EQ(err().substr(0, err().find('\n')), c.firstLine);
    }
    EXPECT_EQ(start({"--help"})->wait(std::chrono::seconds(60)), 0);
    EXPECT_NE(out().find("vantor --server PLACE [--port N] [--headless]"), std::string::npos) << out();
    EXPECT_NE(out().find("/Regserver"), std::string::npos);
    std::filesystem::remove_all(home.path + "/data/Vantor/logs");
    EXPECT_EQ(start({"--help", "--server", "x.vntl"})->wait(std::chrono::seconds(60)), 0);
    EXPECT_FALSE(std::filesystem::exists(home.path + "/data/Vantor/logs"));

    // A server that does not answer: the join says so and stays until
    // closed, then ends with the failed join's status.
    const std::string address = "127.0.0.1:" + std::to_string(freeUdpPort());
    auto player = start({"--join", address});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "connection to " + address + " failed: ").empty())
        << out() << err();
    player->signal(SIGTERM);
    EXPECT_EQ(player->wait(std::chrono::seconds(60)), 1) << err();
}

// The top-level window of the display whose title holds `part`, as a user
// at the display sees it (its children drawn in): RGB rows; false when no
// such window shows.
bool topLevelPicture(const std::string& part, std::vector<std::uint8_t>* rgb) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const ::Window shown = testing_support::shownTopLevel(display, part);
    XWindowAttributes a{};
    XImage* image = shown && XGetWindowAttributes(display, shown, &a)
                        ? XGetImage(display, shown, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)
                        : nullptr;
    const bool taken = image != nullptr;
    if (taken) {
        rgb->clear();
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                rgb->push_back(std::uint8_t((pixel & image->red_mask) >> 16));
                rgb->push_back(std::uint8_t((pixel & image->green_mask) >> 8));
                rgb->push_back(std::uint8_t(pixel & image->blue_mask));
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return taken;
}

// Play Solo without a web service: the studio saves a test copy of the
// place and starts a second program on it that runs the shipped visit
// script, whose game runs the place's scripts, gives the local player a
// character and shows the place.
TEST_F(VantorProgram, PlaySoloStartsAGameOfTheOpenPlace) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    // A script of the place: it runs only once the game runs.
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local s = Instance.new('Script') s.Source = \"local p = game:GetService('Players') "
                         "while not (p.LocalPlayer and p.LocalPlayer.Character) do wait(0.2) end "
                         "print('solo game as ' .. p.LocalPlayer.Name)\" s.Parent = workspace"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The studio's own place does not run.
    EXPECT_EQ(out().find("solo game as"), std::string::npos);
    // The started program writes to the studio's own output.
    vntui({"command", "33028"});
    EXPECT_FALSE(waitForText(home.path + "/out.txt", "solo game as Player\n").empty()) << out() << err();
    EXPECT_TRUE(std::filesystem::exists(home.path + "/data/Vantor/Test/Visit.vntl"));
    const std::vector<pid_t> started = processesOfHome(home.path);
    EXPECT_EQ(started.size(), 1u);
    // Its window shows the place's red brick.
    int red = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::vector<std::uint8_t> rgb; red <= 50 && std::chrono::steady_clock::now() < end;) {
        if (topLevelPicture("Visit", &rgb))
            red = brickRedPixels(rgb);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_GT(red, 50);
    for (pid_t pid : started)
        kill(pid, SIGTERM);
    for (pid_t pid : started)
        for (int i = 0; i < 600 && kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace

namespace {

// One line of `vntui bars` or `vntui panes`: what it names, whether it
// shows, where it docks and its rectangle on the screen.
struct Furniture {
    std::string name;
    bool visible = false;
    std::string dock;
    int rect[4] = {0, 0, 0, 0};
};

std::map<std::string, Furniture> parseFurniture(const std::string& listing) {
    std::map<std::string, Furniture> found;
    const std::regex bar(R"re(bar "([^"]*)" visible=([01]) dock=(\w+) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
    const std::regex pane(R"re(pane (\d+) "([^"]*)" visible=([01]) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
    const std::regex control(R"re(control (\d+) type=(\w+) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
    std::istringstream lines(listing);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        Furniture f;
        int first = 0;
        if (std::regex_match(text, m, bar)) {
            f = Furniture{m[1], m[2] == "1", m[3]};
            first = 4;
        } else if (std::regex_match(text, m, pane)) {
            f = Furniture{m[1].str() + " " + m[2].str(), m[3] == "1", ""};
            first = 4;
        } else if (std::regex_match(text, m, control)) {
            f = Furniture{"control " + m[1].str(), true, m[2]};
            first = 3;
        } else {
            continue;
        }
        for (int i = 0; i < 4; ++i)
            f.rect[i] = std::stoi(m[first + i]);
        found[f.name] = f;
    }
    return found;
}

std::string centreOf(const Furniture& f) {
    return std::to_string((f.rect[0] + f.rect[2]) / 2) + "," + std::to_string((f.rect[1] + f.rect[3]) / 2);
}

// The names of the top-level X windows on the display (the programs' own
// windows, in a window manager's frames).
std::vector<std::string> topLevelTitles() {
    std::vector<std::string> titles;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return titles;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(display, testing_support::clientOfTopLevel(display, children[i]), &name) && name) {
                titles.push_back(name);
                XFree(name);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return titles;
}

class VantorFrame : public VantorProgram {
protected:
    // Starts the bricks place with a script of the game's own; the windows
    // once the frame and its bars are up.
    std::unique_ptr<Process> startBricks(const std::string& script = "") {
        const std::string place = home.path + "/bricks.vntl";
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
        std::vector<std::string> arguments{place, "--diagnostics"};
        if (!script.empty()) {
            arguments.push_back("-Script");
            arguments.push_back(script);
        }
        auto vantor = start(arguments);
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        return vantor;
    }
    std::map<std::string, Furniture> bars(bool controls = false) {
        return parseFurniture(
            vntui(controls ? std::vector<std::string>{"bars", "--controls"} : std::vector<std::string>{"bars"}));
    }
    std::map<std::string, Furniture> panes() { return parseFurniture(vntui({"panes"})); }
    std::string layoutFile() const { return home.path + "/data/Vantor/IDESettings.xml"; }
    const Window* mdiClient() {
        static std::vector<Window> last;
        last = windows();
        for (const Window& w : last)
            if (w.cls == "MDICLIENT")
                return &w;
        return nullptr;
    }
    std::vector<Window> seen;
};

TEST_F(VantorFrame, AFreshStartShowsTheFiveBarsAndExplorerAndPropertiesOnTheRight) {
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const std::map<std::string, Furniture> shown = bars();
    for (const char* title : {"Menu Bar", "Standard", "Test", "Mouse", "Camera"}) {
        SCOPED_TRACE(title);
        ASSERT_EQ(shown.count(title), 1u);
        EXPECT_TRUE(shown.at(title).visible);
        EXPECT_EQ(shown.at(title).dock, "top");
    }
    ASSERT_EQ(shown.count("Command"), 1u);
    EXPECT_FALSE(shown.at("Command").visible);
    EXPECT_EQ(shown.at("Command").dock, "bottom");
    const Furniture &standard = shown.at("Standard"), &test = shown.at("Test"), &mouse = shown.at("Mouse");
    EXPECT_EQ(test.rect[1], standard.rect[1]);
    EXPECT_EQ(mouse.rect[1], test.rect[1]);
    EXPECT_GE(test.rect[0], standard.rect[2]);
    EXPECT_GE(mouse.rect[0], test.rect[2]);

    const std::map<std::string, Furniture> docked = panes();
    ASSERT_EQ(docked.size(), 2u) << vntui({"panes"});
    const Furniture &explorer = docked.at("194 Explorer"), &properties = docked.at("193 Properties");
    EXPECT_TRUE(explorer.visible);
    EXPECT_TRUE(properties.visible);
    EXPECT_GT(explorer.rect[0], 640);
    EXPECT_EQ(properties.rect[0], explorer.rect[0]);
    EXPECT_GE(properties.rect[1], explorer.rect[3]);
    // The X window's title names the program, then the place.
    const std::vector<std::string> titles = topLevelTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Vantor - bricks.vntl"), titles.end());
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, TheTestBarsButtonsRunPauseAndResetTheGame) {
    auto vantor = startBricks("game:GetService('RunService').Stepped:connect(function() "
                              "if not said then said = true print('running') end end)");
    ASSERT_FALSE(seen.empty()) << err();
    const std::map<std::string, Furniture> controls = bars(true);
    for (const char* id : {"control 32966", "control 32967", "control 32968"})
        ASSERT_EQ(controls.count(id), 1u) << id;
    vntui({"click", centreOf(controls.at("control 32966"))});
    waitUntil([&] { return out().find("running") != std::string::npos; });
    EXPECT_NE(out().find("running"), std::string::npos) << err();
    EXPECT_EQ(vntui({"command-ui", "32966"}), "enabled 0 checked 0 text \"\"\n");
    vntui({"click", centreOf(controls.at("control 32967"))});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32966"}), "enabled 1 checked 0 text \"\"\n");
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"click", centreOf(controls.at("control 32968"))});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 0 checked 0 text \"\"\n");
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// As a user: View, Toolbars, Command shows the "Command" bar; a line of
// Lua typed in its box runs in the place on Enter, and the Output pane
// shows the echoed line and what it printed.
TEST_F(VantorFrame, ALineTypedInTheCommandBoxRunsAndTheOutputPaneShowsIt) {
    environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"command", "32927"});
    std::string output;
    ASSERT_TRUE(waitUntil([&] { return !(output = webViewWith("uri=\"res://vantor/134\"")).empty(); }))
        << vntui({"web"});
    // The Toolbars list ends with the hidden "Command" bar.
    for (const char* key : {"alt+v", "t", "up", "return"}) {
        vntui({"key", key});
        vntui({"wait-idle", "1000"});  // never idle while a menu is open
    }
    settle();
    ASSERT_TRUE(bars().at("Command").visible) << vntui({"bars"});
    const std::map<std::string, Furniture> controls = bars(true);
    ASSERT_EQ(controls.count("control 32963"), 1u) << vntui({"bars", "--controls"});
    const Furniture& box = controls.at("control 32963");
    // The edit field is at the box's right end, after its caption.
    vntui({"click", std::to_string(box.rect[2] - 8) + "," + std::to_string((box.rect[1] + box.rect[3]) / 2)});
    settle();
    for (const char* key : {"p", "r", "i", "n", "t", "shift+9", "6", "shift+8", "7", "shift+0", "return"})
        vntui({"key", key});
    settle();
    EXPECT_TRUE(waitUntil([&] {
        const std::string printed = out();
        const std::size_t echo = printed.find("> print(6*7)");
        return echo != std::string::npos && printed.find("42", echo) != std::string::npos;
    })) << out()
        << err();
    const std::string text = "document.getElementById('output').textContent";
    EXPECT_TRUE(waitUntil([&] {
        const std::string shown = vntui({"web-eval", output, text});
        return shown.find("> print(6*7)") != std::string::npos && shown.find("42") != std::string::npos;
    })) << vntui({"web-eval", output, text});
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, GameLayoutTakesTheBarsAndPanesAwayAndBringsThemBack) {
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const std::string barsBefore = vntui({"bars"}), panesBefore = vntui({"panes"});
    const Window* client = mdiClient();
    ASSERT_NE(client, nullptr);
    const int studioWidth = client->rect[2] - client->rect[0], studioHeight = client->rect[3] - client->rect[1];
    EXPECT_FALSE(std::filesystem::exists(layoutFile()));

    vntui({"command", "33013"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"bars"}), "");
    EXPECT_EQ(vntui({"panes"}), "");
    client = mdiClient();
    ASSERT_NE(client, nullptr);
    // The game takes the room of the bars, the panes and the status bar.
    EXPECT_GT(client->rect[2] - client->rect[0], studioWidth + 200);
    EXPECT_GT(client->rect[3] - client->rect[1], studioHeight + 60);
    // Leaving studio mode wrote the layout, root "IDE" with its sections.
    const std::string saved = readBytes(layoutFile());
    std::size_t at = 0;
    for (const char* section : {"<IDE", "\n\t<CommandBars>", "\n\t<Shortcuts", "\n\t<Options", "\n\t<DockingPane"}) {
        at = saved.find(section, at);
        EXPECT_NE(at, std::string::npos) << section << " in " << saved.substr(0, 200);
    }

    vntui({"command", "33013"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"bars"}), barsBefore);
    EXPECT_EQ(vntui({"panes"}), panesBefore);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, APickInTheFillPaletteSetsTheFillColourAndPicksTheFillTool) {
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const std::map<std::string, Furniture> controls = bars(true);
    ASSERT_EQ(controls.count("control 32832"), 1u);
    const Furniture& fill = controls.at("control 32832");
    EXPECT_EQ(vntui({"command-ui", "32832"}), "enabled 1 checked 0 text \"\"\n");
    // The drop-down opens from the button's arrow, below the button.
    vntui({"click", std::to_string(fill.rect[2] - 4) + "," + std::to_string((fill.rect[1] + fill.rect[3]) / 2)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    const Window* popup = nullptr;
    const std::vector<Window> open = windows();
    for (const Window& w : open)
        if (w.parent != "0x0" && w.rect[1] >= fill.rect[3] - 2 && w.rect[0] == fill.rect[0] && w.text.empty() &&
            w.rect[2] - w.rect[0] >= 260)
            popup = &w;
    ASSERT_NE(popup, nullptr) << vntui({"windows"});
    // Bright red (21) is the sixth palette colour: first row, sixth cell
    // of 32 pixels inside the grid's 2-pixel border.
    vntui({"click", std::to_string(popup->rect[0] + 4 + 5 * 32 + 16) + "," + std::to_string(popup->rect[1] + 4 + 16)});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "32832"}), "enabled 1 checked 1 text \"\"\n");
    // The button's colour strip (under its icon) shows the new colour.
    const std::string shot = home.path + "/fill.png";
    vntui({"snapshot", "--title", "Vantor - bricks.vntl", shot});
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb));
    const int commandWidth = fill.rect[2] - fill.rect[0] - 11;
    const int x = fill.rect[0] + commandWidth / 2, y = (fill.rect[1] + fill.rect[3]) / 2 + 8 - 1;
    ASSERT_TRUE(x < width && y < height);
    const std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    EXPECT_EQ(std::vector<int>({pixel[0], pixel[1], pixel[2]}), std::vector<int>({196, 40, 27}));
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The bars' look follows the user's choice of command-bar theme: the
// desktop's visual styles (3) draw the band the top bars sit on in the
// desktop theme's colours, or in the classic face when the user switched
// the styles off; the 2007 look (5) draws it from the image set the
// program ships, with no line in the log about a missing set.
TEST_F(VantorFrame, TheBarsDrawTheDesktopThemeOrTheShippedImageSet) {
    const std::string registry = home.path + "/config/Vantor/registry.reg";
    const std::string original = readBytes(registry);
    struct Case {
        int theme;
        int styles;
        std::vector<int> face;  // empty: anything but the classic face
    };
    const std::vector<int> classicFace{212, 208, 200};
    const Case cases[] = {{3, 1, {}}, {3, 0, classicFace}, {5, 1, {191, 214, 244}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("theme " + std::to_string(c.theme) + " styles " + std::to_string(c.styles));
        char settings[256];
        std::snprintf(settings, sizeof settings,
                      "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n\"CommandBarTheme\"=dword:%08x\n"
                      "\n[HKEY_CURRENT_USER\\Control Panel\\Appearance]\n\"VisualStyles\"=dword:%08x\n",
                      c.theme, c.styles);
        std::ofstream(registry, std::ios::trunc) << original << settings;
        std::filesystem::remove_all(home.path + "/data/Vantor");
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", home.path + "/bricks.vntl",
                                   std::filesystem::copy_options::overwrite_existing);
        auto vantor = start({home.path + "/bricks.vntl", "--diagnostics"});
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        ASSERT_FALSE(seen.empty()) << err();
        vntui({"wait-idle", "2000"});  // never idle while the game runs
        const std::map<std::string, Furniture> shown = bars();
        ASSERT_EQ(shown.count("Standard"), 1u);
        const Furniture& standard = shown.at("Standard");
        const std::string shot = home.path + "/bars.png";
        vntui({"snapshot", "--title", "Vantor - bricks.vntl", shot});
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb));
        // The top dock bar beyond the last bar of the Standard row.
        const int x = width - 40, y = (standard.rect[1] + standard.rect[3]) / 2;
        ASSERT_TRUE(x > standard.rect[2] && y < height);
        const std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        const std::vector<int> face{pixel[0], pixel[1], pixel[2]};
        if (c.face.empty())
            EXPECT_NE(face, classicFace);
        else
            EXPECT_EQ(face, c.face);
        closeMainFrame(seen);
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
        EXPECT_EQ(out().find("No theme image set"), std::string::npos) << out();
        EXPECT_EQ(err().find("No theme image set"), std::string::npos) << err();
    }
}

TEST_F(VantorFrame, FullScreenTakesTheNearestModeAndComesBackAtTheNextStart) {
    // Three modes; the settings ask for 1024x768 (the default full-screen
    // size), the desktop is 1280x1024.
    environment["VANTOR_DISPLAY_MODES"] = "800x600,1024x768,*1280x1024";
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const auto frameWindow = [&]() -> Window {
        for (const Window& w : windows())
            if (w.parent == "0x0" && w.text.find("Vantor - ") == 0)
                return w;
        return Window{};
    };
    vntui({"command", "33012"});
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"command-ui", "33012"}).find("checked 1") != std::string::npos;
    })) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    // The frame covers the 1024x768 monitor with its border outside it.
    Window frame = frameWindow();
    EXPECT_LE(frame.rect[0], 0);
    EXPECT_LE(frame.rect[1], 0);
    EXPECT_GE(frame.rect[2], 1024);
    EXPECT_GE(frame.rect[3], 768);
    EXPECT_LT(frame.rect[2], 1100) << "the mode's width, not the desktop's";
    // Closing while full screen keeps it for the next start.
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    const std::string registry = readBytes(home.path + "/config/Vantor/registry.reg");
    EXPECT_NE(registry.find("\"fullscreen\"=dword:00000001"), std::string::npos) << registry;
    seen.clear();
    std::filesystem::remove(home.path + "/bricks.vntl");
    auto again = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return vntui({"command-ui", "33012"}).find("checked 1") != std::string::npos; }));
    // Leaving full screen gives the desktop's size back.
    vntui({"command", "33012"});
    EXPECT_TRUE(waitUntil([&] { return vntui({"command-ui", "33012"}).find("checked 0") != std::string::npos; }));
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    frame = frameWindow();
    EXPECT_GT(frame.rect[2] - frame.rect[0], 1100) << "the desktop mode is back";
    closeMainFrame(windows());
    EXPECT_EQ(again->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, TheStatusBarShowsMemoryAndTheDocumentsFiguresOnlyWithADocument) {
    auto vantor = startBricks();
    ASSERT_FALSE(seen.empty()) << err();
    const std::regex tex(R"re(enabled \d checked \d text "TEX \d+(\.\d+)? ?[KMG]?B"\n)re");
    const std::regex var(R"re(enabled \d checked \d text "VAR \d+(\.\d+)? ?[KMG]?B"\n)re");
    EXPECT_TRUE(std::regex_match(vntui({"command-ui", "188"}), tex)) << vntui({"command-ui", "188"});
    EXPECT_TRUE(std::regex_match(vntui({"command-ui", "189"}), var)) << vntui({"command-ui", "189"});
    EXPECT_NE(vntui({"command-ui", "187"}).find("text \"t "), std::string::npos) << vntui({"command-ui", "187"});
    EXPECT_NE(vntui({"command-ui", "190"}).find("fps\""), std::string::npos) << vntui({"command-ui", "190"});
    EXPECT_NE(vntui({"command-ui", "209"}).find("%\""), std::string::npos) << vntui({"command-ui", "209"});
    // File Close: no document is left.
    vntui({"command", "57602"});
    answerMessageBox("n", 3);
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    for (const char* id : {"187", "190", "209"})
        EXPECT_NE(vntui({"command-ui", id}).find("text \"\""), std::string::npos) << id;
    EXPECT_TRUE(std::regex_match(vntui({"command-ui", "188"}), tex)) << vntui({"command-ui", "188"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The statistics report: the view of a No3D document and the Report pane,
// which follows the active document and empties when it closes.
TEST_F(VantorProgram, TheStatisticsReportShowsTheLiveTreeInTheDocumentAndThePane) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({"-No3D", place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    const std::string columns = "columns \"Name\" \"Value\"\n";
    // The rows come with the view's first refresh, a third of a second
    // after the items arrive.
    std::string first;
    EXPECT_TRUE(waitUntil([&] {
        first = vntui({"report"});
        return first.find("\nrow 0 expanded=1 \"Workspace\" \"\"\n") != std::string::npos &&
               std::regex_search(first, std::regex("\nrow 1 expanded=0 \"FPS\" \"[0-9.]+\"\n"));
    })) << first;
    EXPECT_EQ(first.rfind(columns, 0), 0u) << first;
    // The game runs: the values move between reads.
    EXPECT_TRUE(waitUntil([&] { return vntui({"report"}) != first; })) << first;
    // The Report pane shows the active document's statistics.
    vntui({"command", "33011"});
    settle();
    EXPECT_TRUE(waitUntil([&] {
        return vntui({"report", "--pane", "140"}).find("\nrow 0 expanded=1 \"Workspace\" \"\"\n") != std::string::npos;
    })) << vntui({"report", "--pane", "140"});
    // Closing the document empties the pane; the question whether to save
    // it, when it comes, is answered No.
    vntui({"command", "57602"});
    bool answered = false;
    std::string pane;
    EXPECT_TRUE(waitUntil([&] {
        for (const Window& w : windows())
            if (w.cls == "#32770" && !answered) {
                vntui({"key", "n"});
                answered = true;
            }
        pane = vntui({"report", "--pane", "140"});
        return pane == columns;
    })) << pane;
    settle();
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Insert Object and Insert Service open their class lists with the class
// chosen last time selected (kept in the profile): Return takes it.
TEST_F(VantorProgram, InsertObjectAndInsertServiceTakeTheClassChosenLastTime) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    std::ofstream(home.path + "/config/Vantor/registry.reg", std::ios::app)
        << "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\InsertObject]\n\"ClassName\"=\"Part\"\n"
           "\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor\\InsertService]\n\"ClassName\"=\"Teams\"\n";
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    std::string frame;
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            frame = w.parent;
    // The dialogs are modal: the command is posted, as a menu click would.
    const auto insert = [&](const char* command, const char* title) {
        vntui({"post", frame, "0x111", command, "0"});
        const std::vector<Window> shown =
            waitForWindow([&](const Window& w) { return w.cls == "#32770" && w.text == title; });
        const bool open = std::any_of(shown.begin(), shown.end(),
                                      [&](const Window& w) { return w.cls == "#32770" && w.text == title; });
        if (open) {
            awaitKeyboardIn(title);
            vntui({"key", "return"});
        }
        settle();
        return open;
    };
    ASSERT_TRUE(insert("32895", "Insert Object")) << err();
    EXPECT_EQ(vntui({"command-ui", "57643"}), "enabled 1 checked 0 text \"&Undo Insert Object\\tCtrl+Z\"\n");
    ASSERT_TRUE(insert("33031", "Insert Service")) << err();
    ASSERT_TRUE(insert("33031", "Insert Service")) << err();
    vntui({"key", "ctrl+s"});
    settle();
    const std::string saved = readBytes(place);
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = saved.find(text); at != std::string::npos; at = saved.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("class=\"Part\""), 4u) << "one Part more than the place had";
    EXPECT_EQ(count("class=\"Teams\""), 1u) << "the second choice of Teams returns the first";
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The status bar's texture and vertex memory show what the renderer
// holds, through the scene graph (Automatic) and through OpenGL.
TEST_F(VantorProgram, TheStatusBarShowsTheRenderersMemoryInBothRenderers) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    std::filesystem::create_directories(home.path + "/data/Vantor");
    for (const std::string mode : {"1", "2"}) {
        SCOPED_TRACE("graphicsMode " + mode);
        std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
            << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties><token name=\"graphicsMode\">" << mode
            << "</token></Properties></Item></vantor>";
        auto vantor = start({place, "--diagnostics"});
        waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
        for (const char* pane : {"188", "189"}) {
            std::string text;
            EXPECT_TRUE(waitUntil([&] {
                text = vntui({"command-ui", pane});
                return text.find("text \"TEX ") != std::string::npos || text.find("text \"VAR ") != std::string::npos
                           ? text.find(" 0B\"") == std::string::npos
                           : false;
            })) << pane
                << ": " << text;
        }
        closeMainFrame(windows());
        EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    }
}

// Moving along the menu bar from File to Help: what File's popup covered
// of the 3D view is drawn again while Help's popup is open, never left
// black.
TEST_F(VantorProgram, TheViewRepaintsWhatAClosedMenuCovered) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    const auto game =
        std::find_if(seen.begin(), seen.end(), [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    ASSERT_NE(game, seen.end());
    settle();
    // The menu bar's popups, File first and Help last.
    std::vector<std::array<int, 4>> menus;
    std::istringstream lines(vntui({"bars", "--controls"}));
    const std::regex popup(R"(control 0 type=popup rect=(\d+),(\d+),(\d+),(\d+))");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, popup))
            menus.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
    }
    ASSERT_GE(menus.size(), 2u) << vntui({"bars", "--controls"});
    const auto centre = [](const std::array<int, 4>& r) {
        return std::to_string((r[0] + r[2]) / 2) + "," + std::to_string((r[1] + r[3]) / 2);
    };
    vntui({"click", centre(menus.front())});
    vntui({"wait-idle", "500"});
    vntui({"move", centre(menus.back())});
    // Below File, left of Help: in the game window's own pixels.
    const int right = std::min(menus.back()[0] - 20, game->rect[2]) - game->rect[0];
    const std::string shot = home.path + "/view.png";
    int black = 0;
    EXPECT_TRUE(waitUntil([&] {
        vntui({"snapshot", "--id", "1", shot});
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        if (!decodePng(readBytes(shot), &width, &height, &rgb))
            return false;
        black = 0;
        for (int y = 10; y < std::min(height, 150); ++y)
            for (int x = 10; x < std::min(width, right); ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
                black += rgb[i] < 8 && rgb[i + 1] < 8 && rgb[i + 2] < 8;
            }
        return black < 50;
    })) << black
        << " black pixels where File's popup was";
    vntui({"key", "escape"});
    vntui({"key", "escape"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Tools > Settings: the warning, then the dialog. Esc saves nothing;
// Close saves the settings file after the restart note; Reset All
// Settings asks, then deletes it.
TEST_F(VantorProgram, TheSettingsDialogSavesOnCloseAndResetDeletesTheFile) {
    auto vantor = start({"--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    std::string frame;
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            frame = w.parent;
    const std::string file = home.path + "/data/Vantor/GlobalSettings7.xml";
    std::filesystem::remove(file);
    const auto isSettings = [](const Window& w) { return w.cls == "#32770" && w.text == "Settings"; };
    // The program's message boxes (not the dialog, which is one too).
    const auto answerBox = [&] {
        const auto isBox = [](const Window& w) { return w.cls == "#32770" && w.text == "Vantor"; };
        const std::vector<Window> now = waitForWindow(isBox);
        if (!std::any_of(now.begin(), now.end(), isBox))
            return false;
        awaitKeyboardIn("Vantor");
        vntui({"key", "return"});
        settle();
        return true;
    };
    // The dialog is modal: the command is posted, as a menu click would.
    const auto open = [&] {
        vntui({"post", frame, "0x111", "32989", "0"});
        if (!answerBox())
            return std::vector<Window>{};
        const std::vector<Window> listed = waitForWindow(isSettings);
        awaitKeyboardIn("Settings");
        return listed;
    };
    std::vector<Window> shown = open();
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), isSettings)) << err();
    vntui({"key", "escape"});
    settle();
    EXPECT_FALSE(std::filesystem::exists(file)) << "Esc saves nothing";

    shown = open();
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), isSettings)) << err();
    vntui({"key", "return"});
    EXPECT_TRUE(answerBox()) << "the restart note";
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(file); }));

    shown = open();
    std::string reset;
    for (const Window& w : shown)
        if (w.cls == "BUTTON" && w.text == "Reset All Settings")
            reset = std::to_string((w.rect[0] + w.rect[2]) / 2) + "," + std::to_string((w.rect[1] + w.rect[3]) / 2);
    ASSERT_FALSE(reset.empty());
    vntui({"click", reset});
    EXPECT_TRUE(answerBox()) << "reset asks once";
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(file); }));
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The script editor end to end. The Explorer's double-click on a script
// comes with the Explorer pane; here the channel opens the editor through
// the same hook ("vntui editor --open").
TEST_F(VantorProgram, AScriptEditorEditsCommitsAndTurnsReadOnlyWhileTheGameRuns) {
    const std::string place = home.path + "/scripts.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local s = Instance.new('Script') s.Name = 'Hello' s.Source = 'print(\"hi\")' "
                         "s.Parent = workspace"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n") << readBytes(home.path + "/vntui-err.txt");
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    std::string shown = vntui({"editor"});
    EXPECT_NE(shown.find("caption Hello\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("read-only 0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("margin 0 lines 32\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("text\nprint(\"hi\")\n"), std::string::npos) << shown;

    // The string is coloured (purple), not black.
    const std::string shot = home.path + "/editor.png";
    vntui({"snapshot", "--title", "Hello", shot});
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb)) << readBytes(home.path + "/vntui-err.txt");
    int purple = 0, olive = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        purple += rgb[i] > 90 && rgb[i + 2] > 90 && rgb[i + 1] < 40;
        // The brackets are operators: olive (128, 128, 0).
        olive += rgb[i] > 90 && rgb[i + 1] > 90 && rgb[i + 2] < 50 && std::abs(rgb[i] - rgb[i + 1]) < 30;
    }
    EXPECT_GT(purple, 0);
    EXPECT_GT(olive, 0) << "the operators are not coloured";

    // Typed at the end, then Ctrl+S in the editor: the place is saved with
    // the typed text, once, and the caret stays where the typing left it.
    for (const char* key : {"ctrl+end", "space", "minus", "minus", "space", "e", "d", "i", "t", "e", "d"})
        vntui({"key", key});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_EQ(vntui({"command-ui", "57603"}).rfind("enabled 1 ", 0), 0u);
    vntui({"key", "ctrl+s"});
    EXPECT_TRUE(waitUntil([&] { return readBytes(place).find("-- edited") != std::string::npos; }))
        << readBytes(place).substr(0, 2000);
    const std::string saved = readBytes(place);
    EXPECT_EQ(saved.find("-- edited", saved.find("-- edited") + 1), std::string::npos);
    EXPECT_NE(vntui({"editor"}).find("selection 21 21\n"), std::string::npos) << vntui({"editor"});
    // Opening the script again shows the same editor, not a second one.
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n");
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    int helloWindows = 0;
    for (const Window& w : windows())
        helloWindows += w.text == "Hello";
    EXPECT_EQ(helloWindows, 1);
    // The focus goes to the place's window (Ctrl+F6, the next document
    // window): there Ctrl+S saves the place at once (the removed file
    // comes back).
    vntui({"key", "ctrl+f6"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    std::filesystem::remove(place);
    vntui({"key", "ctrl+s"});
    EXPECT_TRUE(waitUntil([&] { return readBytes(place).find("-- edited") != std::string::npos; }))
        << "the place's Ctrl+S after the editor";

    // While the game runs the editor is read-only; Reset restores editing.
    // Run and Reset reach the place from the active editor too.
    vntui({"key", "ctrl+f6"});
    settle();
    vntui({"command", "32966"});
    waitUntil([&] { return (shown = vntui({"editor"})).find("read-only 1\n") != std::string::npos; });
    EXPECT_NE(shown.find("read-only 1\n"), std::string::npos) << shown;
    EXPECT_EQ(vntui({"command-ui", "32968"}), "enabled 1 checked 0 text \"\"\n");
    vntui({"key", "x"});
    vntui({"wait-idle", "2000"});  // never idle while the game runs
    EXPECT_NE(vntui({"editor"}).find("text\nprint(\"hi\") -- edited\n"), std::string::npos);
    // Reset puts back the place as it was before Run: the editor stays
    // open on the restored script, writable, with the committed text.
    vntui({"command", "32968"});
    settle();
    waitUntil([&] { return (shown = vntui({"editor"})).find("read-only 0\n") != std::string::npos; });
    EXPECT_NE(shown.find("read-only 0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("text\nprint(\"hi\") -- edited\n"), std::string::npos) << shown;

    // Ctrl+F, "hi", Enter selects the match; F3 from the start repeats
    // the search.
    vntui({"key", "ctrl+home"});
    vntui({"key", "ctrl+f"});
    waitForWindow([](const Window& w) { return w.cls == "#32770"; });
    // Keys reach the program through the X server after vntui returns:
    // what they do is waited for, not read once.
    const auto selection = [&](const std::string& range) {
        return waitUntil(
            [&] { return (shown = vntui({"editor"})).find("selection " + range + "\n") != std::string::npos; });
    };
    for (const char* key : {"h", "i", "enter"})
        vntui({"key", key});
    EXPECT_TRUE(selection("7 9")) << shown;
    vntui({"key", "escape"});
    settle();
    vntui({"key", "ctrl+home"});
    EXPECT_TRUE(selection("0 0")) << shown;
    vntui({"key", "f3"});
    EXPECT_TRUE(selection("7 9")) << shown;
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Types a path as keys, one vntui call a key.
void typePath(const std::function<std::string(const std::vector<std::string>&)>& vntui, const std::string& path) {
    for (const char c : path)
        vntui({"key", testing_support::vntuiKeyName(c)});
}

// "LDraw file..." imports a brick as a model; "Execute Script..." runs a
// file once, and a file that does not compile is reported while the
// studio goes on.
TEST_F(VantorProgram, LDrawImportAndExecuteScriptRunThroughTheirFileDialogs) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/ldraw/brick.ldr", home.path + "/brick.ldr");
    std::ofstream(home.path + "/exec.lua") << "print('exec' .. 'uted')\n";
    std::ofstream(home.path + "/bad.lua") << "print(\n";
    auto vantor = start({place, "--diagnostics"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    const auto run = [&](const std::vector<std::string>& a) { return vntui(a); };

    vntui({"command", "33016"});
    ASSERT_TRUE(awaitDialogKeyboard());
    typePath(run, home.path + "/brick.ldr");
    vntui({"key", "enter"});
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    const std::string saved = readBytes(place);
    const std::size_t model = saved.find("<string name=\"Name\">LDrawModel</string>");
    EXPECT_NE(model, std::string::npos) << saved.substr(0, 1000);
    EXPECT_NE(saved.find("<string name=\"Name\">3001</string>", model), std::string::npos);

    vntui({"command", "33009"});
    ASSERT_TRUE(awaitDialogKeyboard());
    typePath(run, home.path + "/exec.lua");
    vntui({"key", "enter"});
    waitUntil([&] { return out().find("executed") != std::string::npos; });
    const std::size_t once = out().find("executed");
    EXPECT_NE(once, std::string::npos) << out();
    EXPECT_EQ(out().find("executed", once + 1), std::string::npos);

    vntui({"command", "33009"});
    ASSERT_TRUE(awaitDialogKeyboard());
    typePath(run, home.path + "/bad.lua");
    vntui({"key", "enter"});
    settle();
    EXPECT_NE((out() + err()).find("<eof>"), std::string::npos) << out() << err();
    EXPECT_FALSE(windows().empty());  // the studio still answers
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The web pages of the studio: a loopback server serves the start pages,
// each page reports what its window.external answered by posting it back.
class VantorWebPages : public VantorProgram {
protected:
    VantorWebPages()
        : pages([](const HttpRequest& r, int) {
              HttpResponse response;
              response.headers.push_back({"Content-Type", "text/html"});
              const std::string probe =
                  "<script>(async function () {"
                  "  let ide = 'none', six = 'none';"
                  "  try { ide = await external.IsVantorIDE; } catch (e) { ide = 'error ' + e.message; }"
                  "  try { six = await (await (await external.GetApp()).CreateGame(0)).ExecScript('return 6*7'); }"
                  "  catch (e) { six = 'error ' + e.message; }"
                  "  const r = new XMLHttpRequest(); r.open('POST', '/result');"
                  "  r.send(JSON.stringify({ide: ide, six: six}));"
                  "})();</script>";
              if (r.target == "/IDE/Start.aspx")
                  response.body = "<html><head><title>Studio Start</title></head><body>" + probe + "</body></html>";
              else if (r.target == "/Start.aspx")
                  response.body = "<html><head><title>Player Start</title></head><body>" + probe + "</body></html>";
              else if (r.target == "/Bind.html")
                  response.body = "<html><head><title>Bind Page</title></head><body>"
                                  "<input id=\"speed\"><input id=\"other\"></body></html>";
              else if (r.target == "/IDE/Upload.aspx")
                  response.body = "<html><head><title>Upload Page</title></head><body>"
                                  "<input id=\"DialogResult\" value=\"0\"></body></html>";
              else
                  response.body = "OK";
              return response;
          }) {
        environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
    }

    std::string posted() {
        for (const HttpRequest& r : pages.requests())
            if (r.method == "POST" && r.target == "/result")
                return r.body;
        return std::string();
    }

    LoopbackHttpServer pages;
};

TEST_F(VantorWebPages, TheStartPageDrivesTheGameAndTheOutputPaneShowsItsPrints) {
    auto vantor = start({"--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err();
    EXPECT_EQ(posted(), R"({"ide":true,"six":[42]})");
    const std::string start = webViewWith("uri=\"" + pages.url("/IDE/Start.aspx") + "\" title=\"Studio Start\"");
    ASSERT_FALSE(start.empty()) << vntui({"web"});

    // The output pane's page, then a script's prints of each kind.
    vntui({"command", "32927"});
    std::string output;
    ASSERT_TRUE(waitUntil([&] { return !(output = webViewWith("uri=\"res://vantor/134\"")).empty(); }))
        << vntui({"web"});
    vntui({"web-eval", start,
           "(async function () { const g = await (await external.GetApp()).CreateGame(0);"
           " await g.ExecScript(\"print('a<b') for i = 1, 300 do print('line ' .. i) end error('bad')\"); })(); 1"});
    const std::string count = "document.getElementById('output').childNodes.length";
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", output, count}) == "250\n";
    })) << vntui({"web-eval", output, count});
    const std::string last = vntui({"web-eval", output, "document.getElementById('output').lastChild.innerHTML"});
    EXPECT_NE(last.find("<font color=\\\"red\\\">"), std::string::npos) << last;
    EXPECT_NE(last.find("bad"), std::string::npos) << last;
    // Text that looks like markup stays text.
    vntui({"web-eval", start,
           "(async function () { const g = await (await external.GetApp()).CreateGame(0);"
           " await g.ExecScript(\"print('a<b')\"); })(); 1"});
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", output, "document.getElementById('output').lastChild.textContent"}) == "\"a<b\"\n";
    })) << vntui({"web-eval", output, "document.getElementById('output').lastChild.innerHTML"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Publishing opens the server's upload page in a web dialog whose page
// holds the game; the page's answer ends it. The about box shows the GL
// driver's texts.
TEST_F(VantorWebPages, PublishAndTheAboutBoxAreWebDialogs) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-BaseUrl", pages.url("")});
    waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    // Publishing is the place document's command: sent before that document
    // is the active one it would go nowhere.
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"command-ui", "32950"}).rfind("enabled 1", 0) == 0;
    })) << vntui({"command-ui", "32950"})
        << vntui({"windows"});
    vntui({"command", "32950"});
    std::string upload;
    ASSERT_TRUE(waitUntil([&] {
        return !(upload = webViewWith("uri=\"" + pages.url("/IDE/Upload.aspx") + "\" title=\"Upload Page\"")).empty();
    })) << vntui({"web"});
    EXPECT_EQ(vntui({"web-eval", upload, "typeof window.external"}), "\"function\"\n");
    vntui({"web-eval", upload, "document.getElementById('DialogResult').value = '01'; window.close(); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web"}).find("/IDE/Upload.aspx") == std::string::npos; }))
        << vntui({"web"});

    vntui({"command", "57664"});
    std::string about;
    ASSERT_TRUE(waitUntil([&] { return !(about = webViewWith("uri=\"res://vantor/118\"")).empty(); }))
        << vntui({"web"});
    // Filled once loaded: the version, and the GL lines exactly when the
    // drawing layer knows its driver's texts (hidden otherwise).
    const std::string version = "document.getElementById('Version').textContent";
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", about, version}).size() > 3;
    })) << vntui({"web-eval", about, version});
    const std::string renderer = vntui({"web-eval", about, "document.getElementById('renderer').textContent"});
    EXPECT_EQ(vntui({"web-eval", about, "getComputedStyle(document.getElementById('glInfo')).display"}),
              renderer == "\"\"\n" ? "\"none\"\n" : "\"block\"\n");
    vntui({"web-eval", about, "document.getElementById('ButtonOK').click(); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web"}).find("res://vantor/118") == std::string::npos; }))
        << vntui({"web"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// A page of a server that cannot be reached gives the offline page.
TEST_F(VantorWebPages, AnUnreachableServerShowsTheOfflinePage) {
    auto vantor = start({"--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err();
    const std::string view = webViewWith("uri=\"" + pages.url("/IDE/Start.aspx") + "\"");
    ASSERT_FALSE(view.empty()) << vntui({"web"});
    // Nothing listens there.
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/IDE/Start.aspx";
    vntui({"web-eval", view, "location.href = '" + nowhere + "'; 1"});
    EXPECT_TRUE(waitUntil([&] { return webViewWith("uri=\"res://vantor/215\"") == view; })) << vntui({"web"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// With the trust check on, the base URL the user gave is trusted on its
// host and port: the start page from a loopback server opens inside and
// drives the game. A page on another port is refused; with no desktop
// browser to open it, the view shows the offline page saying that the
// address is not trusted.
TEST_F(VantorWebPages, TheBaseUrlIsTrustedAndARefusedPageSaysWhy) {
    std::ofstream(home.path + "/config/Vantor/registry.reg") << "REGEDIT4\n";

    auto vantor = start({"--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err() << vntui({"web"});
    EXPECT_EQ(posted(), R"({"ide":true,"six":[42]})");
    const std::string view = webViewWith("uri=\"" + pages.url("/IDE/Start.aspx") + "\" title=\"Studio Start\"");
    ASSERT_FALSE(view.empty()) << vntui({"web"});

    const std::string elsewhere =
        "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/IDE/Start.aspx";
    vntui({"web-eval", view, "location.href = '" + elsewhere + "'; 1"});
    ASSERT_TRUE(waitUntil([&] { return webViewWith("uri=\"res://vantor/215\"") == view; })) << vntui({"web"});
    EXPECT_EQ(vntui({"web-eval", view, "document.getElementById('untrusted').textContent"}),
              "\"The address " + elsewhere + " is not trusted.\"\n");
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorWebPages, BrowserModeShowsThePlayersStartPageWithoutTheStudioFlag) {
    auto vantor = start({"-Browser", "--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err();
    EXPECT_EQ(posted().substr(0, 13), R"({"ide":false,)") << posted();
    EXPECT_FALSE(webViewWith("uri=\"" + pages.url("/Start.aspx") + "\" title=\"Player Start\"").empty())
        << vntui({"web"});
    EXPECT_EQ(vntui({"panes"}), "") << "no studio frame in browser mode";
}

// A script makes an HTML window, loads a page into it and binds the page's
// input to a part's Transparency: the input shows the value, a change typed
// into it reaches the part, the page calls the script's function back, and
// Unbind stops both directions.
TEST_F(VantorWebPages, AScriptsHtmlWindowBindsAnInputToAPartsProperty) {
    auto vantor = start({"--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err();
    const std::string start = webViewWith("uri=\"" + pages.url("/IDE/Start.aspx") + "\"");
    ASSERT_FALSE(start.empty()) << vntui({"web"});
    // The game's scripts run through the start page's Workspace; each
    // answer lands in window.answer as JSON.
    const auto exec = [&](const std::string& lua) {
        vntui({"web-eval", start,
               "window.answer = undefined; window.game.ExecScript(" + std::string("\"") + lua +
                   "\").then(r => window.answer = JSON.stringify(r), e => window.answer = 'error ' + e.message); 1"});
        std::string answer;
        waitUntil([&] { return (answer = vntui({"web-eval", start, "window.answer || ''"})) != "\"\"\n"; });
        return answer;
    };
    vntui({"web-eval", start,
           "(async function () { window.game = await (await external.GetApp()).CreateGame(0); "
           "window.answer = 'ready'; })(); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web-eval", start, "window.answer || ''"}) == "\"ready\"\n"; }));
    EXPECT_EQ(exec("local p = Instance.new('Part') p.Name = 'Part' p.Parent = workspace "
                   "local w = game:GetService('HtmlService'):CreateWindow() "
                   "w:SetCallback(function(n) return n * 2 end) return w.Parent.Name"),
              "\"[\\\"WindowService\\\"]\"\n");
    const std::string load = "local w = game:GetService('HtmlService'):GetChildren()[1] w:Navigate('" +
                             pages.url("/Bind.html") + "') w:Bind(workspace.Part, 'Transparency', 'speed') return 1";
    exec(load);
    std::string page;
    const auto loaded = [&] { return !(page = webViewWith("title=\"Bind Page\"")).empty(); };
    ASSERT_TRUE(waitUntil(loaded)) << vntui({"web"});
    const std::string speed = "document.getElementById('speed').value";
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", page, speed}) == "\"0\"\n";
    })) << vntui({"web-eval", page, speed})
        << err() << mainLog();

    // Typing 0.5 and leaving the input.
    vntui({"web-eval", page,
           "const e = document.getElementById('speed'); e.value = '0.5'; e.dispatchEvent(new Event('change')); 1"});
    EXPECT_TRUE(waitUntil([&] { return exec("return workspace.Part.Transparency") == "\"[0.5]\"\n"; }));
    // The page reaches the script's function through window.external.
    vntui({"web-eval", page, "external.Call(21).then(r => window.called = r); 1"});
    EXPECT_TRUE(waitUntil([&] {
        return vntui({"web-eval", page, "window.called || 0"}) == "42\n";
    })) << vntui({"web-eval", page, "window.called || 0"});

    // After Unbind neither side follows the other.
    exec("local w = game:GetService('HtmlService'):GetChildren()[1] w:Unbind() workspace.Part.Transparency = 1 return "
         "1");
    vntui({"web-eval", page,
           "const f = document.getElementById('speed'); f.value = '0.25'; f.dispatchEvent(new Event('change')); 1"});
    settle();
    EXPECT_EQ(exec("return workspace.Part.Transparency"), "\"[1]\"\n");
    EXPECT_EQ(vntui({"web-eval", page, speed}), "\"0.25\"\n");
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Report Abuse is enabled once the place's game has an abuse-report
// address; the toolbox page, which holds the active document's Workspace,
// sets one through the Players service (its scripts run at identity 4).
// The report then opens as a web dialog on the server's chat report page.
TEST_F(VantorWebPages, ReportAbuseOpensTheChatReportPageOnceTheGameHasAnAbuseAddress) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-BaseUrl", pages.url("")});
    waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    const std::string report = "uri=\"" + pages.url("/AbuseReport/InGameChat.aspx") + "\"";
    vntui({"command", "33024"});
    settle();
    EXPECT_EQ(vntui({"web"}).find(report), std::string::npos) << "no address yet: the command is disabled";

    vntui({"command", "32834"});
    std::string toolbox;
    const auto loaded = [&] { return !(toolbox = webViewWith(pages.url("/IDE/ClientToolbox.aspx"))).empty(); };
    ASSERT_TRUE(waitUntil(loaded, 60)) << vntui({"web"});
    vntui({"web-eval", toolbox,
           "external.ExecScript(\"game:GetService('Players'):SetAbuseReportUrl('" +
               pages.url("/AbuseReport/InGameChat.aspx") +
               "') return 1\").then(r => window.set = JSON.stringify(r), e => window.set = e.message); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web-eval", toolbox, "window.set || ''"}) != "\"\"\n"; }));
    EXPECT_EQ(vntui({"web-eval", toolbox, "window.set"}), "\"[1]\"\n");

    vntui({"command", "33024"});
    std::string dialog;
    ASSERT_TRUE(waitUntil([&] { return !(dialog = webViewWith(report)).empty(); })) << vntui({"web"});
    vntui({"web-eval", dialog, "window.close(); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web"}).find(report) == std::string::npos; })) << vntui({"web"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace

namespace {

// The file commands through the file dialog, driven as a user drives them:
// the command, then the dialog's name edit typed into and its buttons
// pressed through vntui.
class VantorFileDialog : public VantorProgram {
protected:
    // Waits for the open dialog to hold a control whose line contains
    // `part`, then for the program to be idle; the dialog's lines.
    std::string waitForDialog(const std::string& part) {
        std::string lines;
        waitUntil([&] {
            lines = vntui({"dialog"});
            return lines.find(part) != std::string::npos;
        });
        // The dialog is listed before it has set its focus: keys typed at
        // once could reach the window under it.
        settle();
        awaitDialogKeyboard();
        return lines;
    }
    // Types a name of lowercase letters, digits and spaces into the focus.
    void type(const std::string& name) {
        for (char c : name)
            vntui({"key", c == ' ' ? std::string("space") : std::string(1, c)});
    }
    // Whether the file dialog's name box comes to show `name`; `lines`: the
    // dialog as last listed. The keys reach the edit through the program's
    // input queue, which the reply to each key does not wait for: a look at
    // the dialog may come before the last keys are handled.
    bool nameBoxShows(const std::string& name, std::string* lines) {
        return waitUntil([&] {
            *lines = vntui({"dialog"});
            return lines->find("control 1152 EDIT \"" + name + "\"") != std::string::npos;
        });
    }
    // Runs the command and answers its dialog with `name` (typed over what
    // the dialog offers), pressing OK.
    void answerFileDialog(const char* command, const std::string& name, const std::string& place = "") {
        vntui({"command", command});
        ASSERT_NE(waitForDialog("control 1152 EDIT").find("control 1 BUTTON"), std::string::npos) << err();
        if (!place.empty()) {
            vntui({"dialog-press", place});
            settle();
        }
        type(name);
        std::string lines;
        EXPECT_TRUE(nameBoxShows(name, &lines)) << lines;
        vntui({"dialog-press", "1"});
        settle();
    }
    // A document window or frame titled `title`: not an edit box that
    // happens to hold the same text (the file dialog's name box does).
    bool waitForTitle(const std::string& title) {
        return !waitForWindow([&](const Window& w) {
                    return w.text == title && w.cls != "Edit" && w.cls != "EDIT";
                }).empty();
    }
    std::unique_ptr<Process> startWith(const std::string& place, const std::string& script = "") {
        std::vector<std::string> arguments;
        if (!place.empty())
            arguments.push_back(place);
        arguments.push_back("--diagnostics");
        if (!script.empty())
            arguments.insert(arguments.end(), {"-Script", script});
        auto vantor = start(arguments);
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        settle();
        return vantor;
    }
    std::string copyBricks(const std::string& path) {
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", path);
        return path;
    }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    std::vector<Window> seen;
};

// The program installed into a fresh prefix finds its data there: no
// AppSettings.xml beside it, the installed data folder's instead.
TEST_F(VantorFileDialog, TheInstalledProgramOpensThePlaceFromTheInstalledContent) {
    const std::string prefix = home.path + "/prefix";
    Process install({CMAKE_PROGRAM, "--install", VANTOR_BUILD_DIR, "--prefix", prefix}, {}, home.path + "/install.txt",
                    home.path + "/install-err.txt");
    ASSERT_EQ(install.wait(std::chrono::seconds(300)), 0) << readBytes(home.path + "/install-err.txt");
    ASSERT_FALSE(std::filesystem::exists(prefix + "/bin/AppSettings.xml"));
    const std::string place = prefix + "/share/vantor/content/places/Sample.vntl";
    // A model of the installed content, reached by its asset address.
    auto vantor = start({place, "--diagnostics", "-Script",
                         "print('asset ' .. game:GetObjects('vntasset://fonts/Rocket.vntm')[1].Name)"},
                        prefix + "/bin/vantor");
    seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    EXPECT_TRUE(waitForTitle("Sample.vntl")) << err();
    EXPECT_NE(out().find("asset "), std::string::npos) << out() << err();
    // The place shows: the game window's picture is no single colour.
    const std::string shot = home.path + "/sample.png";
    vntui({"snapshot", "--title", "Vantor", shot});
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(decodePng(readBytes(shot), &width, &height, &rgb));
    std::size_t differing = 0;
    for (std::size_t i = 3; i + 2 < rgb.size(); i += 3)
        differing += (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) ? 1 : 0;
    EXPECT_GT(differing, rgb.size() / 30);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    // The log lies under the user's data folder.
    EXPECT_NE(mainLog().find("Sample"), std::string::npos);
}

TEST_F(VantorFileDialog, OpenBringsASecondPlaceAndSaveAsMovesTheTitleAndTheRecentFiles) {
    auto vantor = startWith(copyBricks(home.path + "/bricks.vntl"));
    ASSERT_FALSE(seen.empty()) << err();
    copyBricks(home.path + "/second.vntl");
    // The Open dialog starts in the place's folder and offers places.
    answerFileDialog("57601", "second");
    EXPECT_TRUE(waitForTitle("second.vntl")) << err();
    // Save As offers the place's own name; "copy" gets the extension.
    vntui({"command", "57604"});
    EXPECT_NE(waitForDialog("control 1152 EDIT \"second.vntl\"").find("Places (*.vntl)"), std::string::npos);
    type("copy");
    // OK only once the name box holds the typed name.
    ASSERT_NE(waitForDialog("control 1152 EDIT \"copy\"").find("control 1152 EDIT \"copy\""), std::string::npos)
        << err();
    vntui({"dialog-press", "1"});
    settle();
    EXPECT_TRUE(waitForTitle("copy.vntl")) << err();
    EXPECT_TRUE(waitUntil([&] { return count(readBytes(home.path + "/copy.vntl"), "class=\"Part\"") == 3u; }))
        << readBytes(home.path + "/copy.vntl") << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
    // The recent-file list, kept in the user's registry, names the copy first.
    const std::string registry = readBytes(home.path + "/config/Vantor/registry.reg");
    EXPECT_NE(registry.find("\"File1\"=\"" + home.path + "/copy.vntl\""), std::string::npos) << registry;
}

TEST_F(VantorFileDialog, YesToSavingANewPlaceOffersSaveAsAndTheFileReopensWithThePart) {
    auto vantor = startWith("", "Instance.new('Part', workspace).Name = 'Only'");
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"command", "57602"});
    ASSERT_TRUE(answerMessageBox("y")) << err();
    settle();
    // Save As: Home is this test's home folder.
    ASSERT_NE(waitForDialog("control 1152 EDIT").find("Save"), std::string::npos) << err();
    EXPECT_NE(vntui({"dialog"}).find("control 1152 EDIT \"Place1.vntl\""), std::string::npos);
    vntui({"dialog-press", "1160"});
    settle();
    type("saved");
    std::string lines;
    EXPECT_TRUE(nameBoxShows("saved", &lines)) << lines;
    vntui({"dialog-press", "1"});
    settle();
    const std::string saved = home.path + "/saved.vntl";
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(saved); })) << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();

    auto again = startWith(saved, "print(workspace:FindFirstChild('Only') ~= nil and 'part found' or 'part missing')");
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return out().find("part found") != std::string::npos; })) << out();
    closeMainFrame(seen);
    EXPECT_EQ(again->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFileDialog, TheSelectionSavedAsAModelHoldsOnlyItAndInsertsAsOneModel) {
    const std::string place = copyBricks(home.path + "/bricks.vntl");
    auto vantor = startWith(place, "game:GetService('Selection'):Set({workspace.Brick1})");
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_EQ(vntui({"command-ui", "32805"}).rfind("enabled 1", 0), 0u);
    answerFileDialog("32805", "kept");
    const std::string model = home.path + "/kept.vntm";
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(model); })) << err();
    const std::string kept = readBytes(model);
    EXPECT_EQ(count(kept, "class=\"Part\""), 1u) << kept;
    EXPECT_NE(kept.find(">Brick1<"), std::string::npos) << kept;
    // Insert Model of it adds its one part; the place, saved, has four.
    answerFileDialog("32800", "kept");
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_EQ(count(readBytes(place), "class=\"Part\""), 4u);
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The desktop opens models with the studio too: a model on the command
// line goes into a new place.
TEST_F(VantorFileDialog, AModelOnTheCommandLineOpensInANewPlace) {
    const std::string model = home.path + "/gun.vntm";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/model_with_part.vntm", model);
    auto vantor = startWith(model, "print(workspace:FindFirstChild('Model') and 'model inserted' or 'no model')");
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return out().find("model inserted") != std::string::npos; })) << out() << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Files dragged from the desktop's file manager (XDND, played by a client
// of this test): each place or model opens as a document of its own, and a
// file that is neither gets the error any open of it gets.
TEST_F(VantorFileDialog, FilesDroppedFromAFileManagerOpenAsDocuments) {
    auto vantor = startWith(copyBricks(home.path + "/bricks.vntl"));
    ASSERT_FALSE(seen.empty()) << err();
    const Window* client = nullptr;
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            client = &w;
    ASSERT_NE(client, nullptr);
    const int x = (client->rect[0] + client->rect[2]) / 2, y = (client->rect[1] + client->rect[3]) / 2;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto drop = [&](const std::string& list) {
        testing_support::XdndSource source(display);
        const ::Window target = source.awareWindowAt(x, y);
        EXPECT_NE(target, 0u);
        source.start(target, x, y, list);
        EXPECT_TRUE(waitUntil([&] { return source.step() == testing_support::XdndSource::State::Finished; }));
        return source.taken();
    };
    copyBricks(home.path + "/second.vntl");
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/model_with_part.vntm", home.path + "/gun.vntm");
    EXPECT_TRUE(drop("file://" + home.path + "/second.vntl\r\nfile://" + home.path + "/gun.vntm\r\n"));
    EXPECT_TRUE(waitForTitle("second.vntl")) << err();
    // The model goes into a new place of its own: three documents' frames
    // in the MDI client.
    const std::string clientWindow = client->hwnd;
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<Window> now = windows();
        return std::count_if(now.begin(), now.end(), [&](const Window& w) { return w.parent == clientWindow; }) == 3;
    })) << vntui({"windows"});

    std::ofstream(home.path + "/notes.txt") << "not a place";
    EXPECT_TRUE(drop("file://" + home.path + "/notes.txt\r\n"));
    EXPECT_TRUE(answerMessageBox("return")) << err();
    XCloseDisplay(display);
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFileDialog, APlaceInAFolderWithASpaceAndAnAccentSavesBackToItsPath) {
    const std::string folder = home.path + "/my é";
    std::filesystem::create_directories(folder);
    const std::string place = copyBricks(folder + "/brické.vntl");
    auto vantor = startWith(place, "workspace.Brick1.Name = 'Renamed'");
    ASSERT_FALSE(seen.empty()) << err();
    vntui({"key", "ctrl+s"});
    settle();
    EXPECT_NE(readBytes(place).find(">Renamed<"), std::string::npos) << err();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary left beside it
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFileDialog, SaveAsIntoAFolderThatCannotBeWrittenReportsTheErrorAndKeepsThePlaceModified) {
    // A read-only folder; root writes there anyway, so for root a "folder"
    // that is a plain file stands in, which nobody can write into.
    const bool root = ::geteuid() == 0;
    const std::string folder = home.path + "/blocked";
    if (root)
        std::ofstream(folder) << "a file";
    else
        std::filesystem::create_directories(folder);
    auto vantor = startWith(copyBricks(home.path + "/bricks.vntl"), "workspace.Brick1.Name = 'Renamed'");
    ASSERT_FALSE(seen.empty()) << err();
    if (!root)
        ::chmod(folder.c_str(), 0555);
    vntui({"command", "57604"});
    ASSERT_NE(waitForDialog("control 1152 EDIT").find("control 1 BUTTON"), std::string::npos) << err();
    type("blocked");
    vntui({"key", "slash"});
    type("copy");
    vntui({"dialog-press", "1"});
    settle();
    const std::string why = root ? "Not a directory" : "Permission denied";
    EXPECT_NE(waitForDialog(why).find(why), std::string::npos) << err();
    vntui({"key", "enter"});
    settle();
    if (!root)
        ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(folder + "/copy.vntl"));
    // The title stays; the place is still modified: closing it asks to save.
    EXPECT_TRUE(waitForTitle("bricks.vntl"));
    vntui({"command", "57602"});
    EXPECT_TRUE(answerMessageBox("n")) << err();
    closeMainFrame(seen);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The waits that the studio's login renewer announced in its output, in
// order, after a request answered or failed.
std::vector<int> renewerWaits(const std::string& output) {
    std::vector<int> waits;
    const std::regex line(R"re(renewLogin(: | \S+ failed: .*; )next request in (\d+) minutes)re");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        waits.push_back(std::stoi((*it)[2]));
    return waits;
}

TEST_F(VantorFrame, TheLoginRenewerWaitsAsTheKeepAlivePageSaysAndACancelledCloseKeepsIt) {
    const std::vector<std::string> bodies = {"10", "45", "0", "-3", "", "x"};
    std::atomic<int> pinged{0};
    LoopbackHttpServer web([&](const HttpRequest& r, int) {
        HttpResponse response;
        response.body = "OK";
        if (r.target == "/Game/KeepAlivePinger.ashx") {
            const int n = pinged++;
            response.body = n < static_cast<int>(bodies.size()) ? bodies[static_cast<std::size_t>(n)] : "30";
        }
        return response;
    });
    // One of the renewer's minutes lasts 20 ms of real time.
    environment["VANTOR_RENEWER_MINUTE_MS"] = "20";
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    // The script changes the place, so closing asks whether to save it.
    auto vantor = start({place, "-BaseUrl", web.url(""), "--diagnostics", "-Script",
                         "Instance.new('Part', workspace).Name = 'Changed'"});
    seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return renewerWaits(err()).size() >= bodies.size(); })) << out() << err();
    std::vector<int> waits = renewerWaits(err());
    waits.resize(bodies.size());
    EXPECT_EQ(waits, std::vector<int>({10, 30, 1, 1, 1, 1})) << err();

    // A close that the builder cancels keeps the frame and its renewer.
    for (const Window& w : seen)
        if (w.cls == "MDICLIENT")
            vntui({"post", w.parent, "0x10", "0", "0"});
    ASSERT_TRUE(answerMessageBox("escape")) << err();
    settle();
    const int before = pinged;
    EXPECT_TRUE(waitUntil([&] { return pinged >= before + 2; })) << out() << err();
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, TheLoginRenewerWarnsAndWaitsFiveMinutesWithoutAServer) {
    std::string closed;
    {
        LoopbackHttpServer gone([](const HttpRequest&, int) { return HttpResponse(); });
        closed = gone.url("");
    }
    environment["VANTOR_RENEWER_MINUTE_MS"] = "20";
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "-BaseUrl", closed, "--diagnostics"});
    seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    EXPECT_TRUE(waitUntil([&] { return renewerWaits(err()).size() >= 2; })) << out() << err();
    // The program writes its messages to its standard error.
    const std::string output = err();
    EXPECT_NE(output.find("renewLogin " + closed + "/Game/KeepAlivePinger.ashx failed: "), std::string::npos) << output;
    const std::vector<int> waits = renewerWaits(output);
    ASSERT_GE(waits.size(), 2u);
    EXPECT_EQ(waits[0], 5);
    EXPECT_EQ(waits[1], 5);
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorFrame, TheChatBarSitsUnderTheGameWindowWhenTheGameCanChat) {
    // A network client and a players service (without them the game window
    // fills its view, as the first test shows).
    auto vantor = startBricks("game:GetService('NetworkClient') game:GetService('Players') print('online')");
    ASSERT_FALSE(seen.empty()) << err();
    const auto find = [](const std::vector<Window>& all, const std::function<bool(const Window&)>& wanted) {
        for (const Window& w : all)
            if (wanted(w))
                return w;
        return Window{};
    };
    std::vector<Window> now;
    Window game, bar;
    EXPECT_TRUE(waitUntil([&] {
        now = windows();
        game = find(now, [](const Window& w) { return w.text == "Vantor" && w.id == 1; });
        bar = find(now, [&](const Window& w) { return w.id == 1002 && w.parent == game.parent; });
        return !game.hwnd.empty() && !bar.hwnd.empty();
    })) << out()
        << err() << vntui({"windows"});
    ASSERT_FALSE(bar.hwnd.empty());
    const Window view = find(now, [&](const Window& w) { return w.hwnd == game.parent; });
    // The prompt's hint holds quotes, which the window list's pattern
    // does not take: its line is read here.
    const std::string listing = vntui({"windows"});
    std::smatch m;
    const std::regex promptLine("EDIT \".*\" id=1003 rect=(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) .* parent=" + bar.hwnd +
                                "\n");
    ASSERT_TRUE(std::regex_search(listing, m, promptLine)) << listing;
    Window prompt;
    for (int i = 0; i < 4; ++i)
        prompt.rect[i] = std::stoi(m[i + 1]);
    // The bar: the view's width, 20 pixels high, right under the game
    // window, which keeps the rest; the prompt fills the bar.
    EXPECT_EQ(std::vector<int>(bar.rect, bar.rect + 4),
              std::vector<int>({view.rect[0], view.rect[3] - 20, view.rect[2], view.rect[3]}));
    EXPECT_EQ(std::vector<int>(game.rect, game.rect + 4),
              std::vector<int>({view.rect[0], view.rect[1], view.rect[2], view.rect[3] - 20}));
    EXPECT_EQ(std::vector<int>(prompt.rect, prompt.rect + 4), std::vector<int>(bar.rect, bar.rect + 4));
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Another X client on the display that counts the bells rung on it.
class BellListener {
public:
    BellListener() : display(XOpenDisplay(nullptr)) {
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (display && XkbQueryExtension(display, &opcode, &eventBase, &error, &major, &minor)) {
            XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
            XSync(display, False);
            ready = true;
        }
    }
    ~BellListener() {
        if (display)
            XCloseDisplay(display);
    }
    // The bells heard so far.
    int heard() {
        while (ready && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify)
                ++bells;
        }
        return bells;
    }
    bool ready = false;

private:
    Display* display;
    int eventBase = 0;
    int bells = 0;
};

// The editor's "nothing found" rings the display's bell; printing a
// selection offers the print dialog's Selection range, chosen.
TEST_F(VantorProgram, AReplaceAllWithoutAMatchRingsTheBellAndPrintingOffersTheSelection) {
    BellListener bells;
    ASSERT_TRUE(bells.ready);
    const std::string place = home.path + "/scripts.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local s = Instance.new('Script') s.Name = 'Hello' s.Source = 'print(\"hi\")' "
                         "s.Parent = workspace"});
    const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
    ASSERT_FALSE(seen.empty()) << err();
    settle();
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n") << readBytes(home.path + "/vntui-err.txt");
    settle();
    EXPECT_NE(vntui({"editor"}).find("beeps 0\n"), std::string::npos);
    const int before = bells.heard();

    // Ctrl+H, "zz" (in no line), Replace All.
    vntui({"key", "ctrl+h"});
    waitForWindow([](const Window& w) { return w.cls == "#32770"; });
    for (const char* key : {"z", "z"})
        vntui({"key", key});
    settle();
    const std::string dialog = vntui({"dialog"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dialog, m, std::regex("control (\\d+) Button \"Replace &All\"", std::regex::icase)))
        << dialog;
    vntui({"dialog-press", m[1]});
    settle();
    std::string shown = vntui({"editor"});
    EXPECT_NE(shown.find("beeps 1\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("text\nprint(\"hi\")\n"), std::string::npos) << shown;
    EXPECT_TRUE(waitUntil([&] { return bells.heard() == before + 1; }, 30)) << bells.heard() - before;
    vntui({"key", "escape"});
    settle();

    // Select All, then Print: the dialog comes up with Selection chosen.
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n");
    settle();
    vntui({"key", "ctrl+a"});
    settle();
    shown = vntui({"editor"});
    EXPECT_NE(shown.find("selection 0 11\n"), std::string::npos) << shown;
    vntui({"key", "ctrl+p"});
    const std::vector<Window> open =
        waitForWindow([](const Window& w) { return w.cls == "#32770" && w.text == "Print"; });
    const Window* selection = nullptr;
    for (const Window& w : open)
        if (w.id == 1057)
            selection = &w;
    ASSERT_NE(selection, nullptr) << vntui({"windows"});
    EXPECT_EQ(vntui({"send", selection->hwnd, "0xF0", "0", "0"}), "1\n")  // BM_GETCHECK
        << readBytes(home.path + "/vntui-err.txt");
    vntui({"dialog-press", "2"});
    settle();
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Printing a script: Print Setup (57606) is there with the editor active
// and opens the printer setup; Print asks for the PDF file (the script's
// name in the print folder, the home here) and the page holds the text at
// its size: the header in the printer's 12-point font, the script in its
// 9-point one (a word's box is its font's line, a little taller).
TEST_F(VantorProgram, PrintSetupAndPrintOfAScriptAskAndFitThePage) {
    const std::string place = home.path + "/scripts.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/app/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-Script",
                         "local s = Instance.new('Script') s.Name = 'Hello' s.Source = 'print(\"hi\")' "
                         "s.Parent = workspace"});
    ASSERT_FALSE(waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; }).empty()) << err();
    settle();
    EXPECT_EQ(vntui({"command-ui", "57606"}).rfind("enabled 1", 0), 0u);
    EXPECT_EQ(vntui({"editor", "--open", "Hello"}), "opened Hello\n");
    settle();
    EXPECT_EQ(vntui({"command-ui", "57606"}).rfind("enabled 1", 0), 0u);
    vntui({"command", "57606"});
    EXPECT_FALSE(waitForWindow([](const Window& w) { return w.cls == "#32770" && w.text == "Print Setup"; }).empty());
    vntui({"dialog-press", "2"});
    settle();

    vntui({"key", "ctrl+p"});
    ASSERT_FALSE(waitForWindow([](const Window& w) { return w.cls == "#32770" && w.text == "Print"; }).empty());
    settle();
    const std::string output = home.path + "/Hello.pdf";
    const std::string dialog = vntui({"dialog"});
    EXPECT_NE(dialog.find("control 1166 EDIT \"" + output + "\""), std::string::npos) << dialog;
    vntui({"dialog-press", "1"});
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(output); })) << err();
    settle();
    if (testing_support::havePdfTools()) {
        std::map<std::string, double> heights;
        for (const testing_support::PdfWord& w : testing_support::pdfWords(output, 1))
            heights[w.text] = w.height();
        EXPECT_NEAR(heights["Printed"], 12.0, 1.2);
        EXPECT_NEAR(heights["Page"], 12.0, 1.2);
        EXPECT_GE(heights["print(&quot;hi&quot;)"], 9.0);
        EXPECT_LE(heights["print(&quot;hi&quot;)"], 9.0 * 1.3);
    }
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// The object browser (View > Object Browser, 32990) in the running program,
// read through `vntui tree classes|members` and the declaration page's
// elements. The program runs from a folder of its own beside a metadata file
// that marks Accoutrement deprecated and Authoring preliminary (the shipped
// metadata flags no class).
class VantorObjectBrowser : public VantorProgram {
protected:
    std::string flaggedProgram() {
        const std::filesystem::path built(VANTOR_PROGRAM);
        const std::filesystem::path folder = home.path + "/bin";
        std::filesystem::create_directories(folder);
        for (const char* name : {"vantor", "vantor.version", "AppSettings.xml"}) {
            std::error_code linked;
            std::filesystem::create_hard_link(built.parent_path() / name, folder / name, linked);
            if (linked)
                std::filesystem::copy_file(built.parent_path() / name, folder / name);
        }
        std::string metadata = readBytes((built.parent_path() / "ReflectionMetadata.xml").string());
        const auto flag = [&](const std::string& className, const std::string& name) {
            // The flag inside the class's own properties.
            const std::size_t at = metadata.find("<string name=\"Name\">" + className + "</string>");
            const std::size_t begin = at == std::string::npos ? at : metadata.rfind("<Properties>", at);
            const std::size_t end = at == std::string::npos ? at : metadata.find("</Properties>", at);
            const std::string off = "<bool name=\"" + name + "\">false</bool>";
            const std::size_t bool_ = begin == std::string::npos ? begin : metadata.find(off, begin);
            if (bool_ == std::string::npos || bool_ > end)
                return false;
            metadata.replace(bool_, off.size(), "<bool name=\"" + name + "\">true</bool>");
            return true;
        };
        EXPECT_TRUE(flag("Accoutrement", "Deprecated"));
        EXPECT_TRUE(flag("Authoring", "Preliminary"));
        std::ofstream(folder / "ReflectionMetadata.xml", std::ios::binary) << metadata;
        return (folder / "vantor").string();
    }

    // The list's items by label: each item's line.
    std::map<std::string, std::string> items(const std::string& list) {
        std::map<std::string, std::string> out;
        std::istringstream lines(vntui({"tree", list}));
        const std::regex item(R"re(item "([^"]*)" (.*))re");
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_match(line, m, item))
                out[m[1]] = m[2];
        }
        return out;
    }
    std::vector<std::string> labels(const std::string& list) {
        std::vector<std::string> out;
        std::istringstream lines(vntui({"tree", list}));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("item \"", 0) == 0)
                out.push_back(line.substr(6, line.find('"', 6) - 6));
        return out;
    }
    static std::string field(const std::string& line, const std::string& name) {
        std::smatch m;
        return std::regex_search(line, m, std::regex("(^| )" + name + "=(\\S+)")) ? m[2].str() : std::string();
    }

    // Chooses an item as a user would: a click on a shown item of the list,
    // then its first letter typed until it is selected (each letter more
    // than a second after the last starts a new search from the selection).
    bool choose(const std::string& list, const std::string& label) {
        std::string shown;
        for (const auto& [name, line] : items(list))
            if (field(line, "visible") == "1")
                shown = line;
        std::smatch m;
        if (!std::regex_search(shown, m, std::regex(R"(rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+))")))
            return false;
        vntui({"click", std::to_string((std::stoi(m[1]) + std::stoi(m[3])) / 2) + "," +
                            std::to_string((std::stoi(m[2]) + std::stoi(m[4])) / 2)});
        const std::string letter(1, static_cast<char>(std::tolower(static_cast<unsigned char>(label[0]))));
        for (int press = 0; press < 40; ++press) {
            settle();
            if (field(items(list)[label], "selected") == "1")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            vntui({"key", letter});
        }
        return false;
    }

    std::string declarationPage(const std::string& script) {
        std::smatch m;
        const std::string views = vntui({"web"});
        if (!std::regex_search(views, m, std::regex(R"re(web (\d+) uri="res://vantor/210")re")))
            return "no declaration page in: " + views;
        return vntui({"web-eval", m[1], script});
    }

    std::string startAndOpenBrowser(const std::string& program, std::unique_ptr<Process>& vantor) {
        vantor = start({"--diagnostics"}, program);
        const std::vector<Window> seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        if (seen.empty())
            return "";
        settle();
        vntui({"command", "32990"});
        waitUntil([&] { return !labels("classes").empty(); });
        settle();
        for (const Window& w : windows())
            if (w.text == "Object Browser")
                return w.hwnd;
        return "";
    }
};

TEST_F(VantorObjectBrowser, ListsClassesMembersAndDeclarationsAndTheDeprecatedOnlyWithTheSwitch) {
    const std::string program = flaggedProgram();
    std::unique_ptr<Process> vantor;
    ASSERT_FALSE(startAndOpenBrowser(program, vantor).empty()) << err() << vntui({"windows"});
    auto classes = items("classes");
    EXPECT_EQ(classes.count("Accoutrement"), 0u) << "deprecated, hidden by default";
    ASSERT_EQ(classes.count("Authoring"), 1u);
    EXPECT_EQ(field(classes["Authoring"], "italic"), "1") << "preliminary, in italics";
    EXPECT_EQ(field(classes["Part"], "italic"), "0");

    // Part: functions (icons 4 and 5), then properties (6), then events (8).
    ASSERT_TRUE(choose("classes", "Part")) << vntui({"tree", "classes"});
    std::vector<int> kinds;
    std::istringstream members(vntui({"tree", "members"}));
    for (std::string line; std::getline(members, line);) {
        const std::string icon = field(line, "image");
        kinds.push_back(icon == "4" || icon == "5" ? 1 : icon == "6" ? 2 : icon == "8" ? 3 : 100);
    }
    ASSERT_FALSE(kinds.empty());
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end())) << vntui({"tree", "members"});
    EXPECT_EQ(kinds.front(), 1);
    EXPECT_EQ(kinds.back(), 3);
    EXPECT_EQ(declarationPage("document.getElementById('Declaration').innerHTML"), "\"Part\"\n");

    // A function with a Vector3 argument: its declaration, owner shown.
    ASSERT_TRUE(choose("classes", "Model"));
    ASSERT_TRUE(choose("members", "MoveTo(location)")) << vntui({"tree", "members"});
    EXPECT_EQ(declarationPage("document.getElementById('Declaration').innerHTML + '|' + "
                              "document.getElementById('Owner').innerHTML + '|' + "
                              "document.getElementById('OwnerDiv').style.display"),
              "\"void MoveTo(Vector3 location)|Model|block\"\n");
    closeMainFrame(windows());
    ASSERT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();

    // With "ShowDepricatedObjects" on, the reopened browser lists it struck out.
    std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml", std::ios::binary)
        << "<vantor version=\"4\"><Item class=\"Authoring\" referent=\"VNT0\"><Properties>"
           "<bool name=\"ShowDepricatedObjects\">true</bool></Properties></Item></vantor>";
    ASSERT_FALSE(startAndOpenBrowser(program, vantor).empty()) << err();
    classes = items("classes");
    ASSERT_EQ(classes.count("Accoutrement"), 1u) << vntui({"tree", "classes"});
    EXPECT_EQ(field(classes["Accoutrement"], "struck"), "1");
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Insert > Decal (32866) through the real file dialog: with one part
// selected, a PNG becomes a Decal named after the file's title under the
// part, the only selected instance; a text file named ".png" is refused
// with a message and nothing is inserted.
class VantorInsertDecal : public VantorFileDialog {
protected:
    // Types any path of letters, digits and "/._-" into the focus.
    void typePath(const std::string& path) {
        for (const char c : path) {
            const auto lower = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            vntui({"key", c == '/'                                           ? std::string("slash")
                          : c == '.'                                         ? std::string("period")
                          : c == '-'                                         ? std::string("minus")
                          : c == '_'                                         ? std::string("shift+minus")
                          : std::isupper(static_cast<unsigned char>(c)) != 0 ? "shift+" + lower
                                                                             : lower});
        }
    }
    void insertDecalFrom(const std::string& path) {
        vntui({"command", "32866"});
        ASSERT_NE(waitForDialog("control 1152 EDIT").find("control 1 BUTTON"), std::string::npos) << err();
        typePath(path);
        std::string lines;
        ASSERT_TRUE(nameBoxShows(path, &lines)) << lines;
        vntui({"dialog-press", "1"});
        // Open takes an existing file: the file dialog closes.
        ASSERT_TRUE(waitUntil([&] {
            lines = vntui({"dialog"});
            return lines.find("control 1152 EDIT") == std::string::npos;
        })) << lines;
        settle();
    }
    std::vector<std::string> selectedInExplorer() {
        std::vector<std::string> out;
        std::istringstream lines(vntui({"tree"}));
        for (std::string line; std::getline(lines, line);)
            if (line.find(" selected=1 ") != std::string::npos)
                out.push_back(line.substr(6, line.find('"', 6) - 6));
        return out;
    }
};

TEST_F(VantorInsertDecal, APictureBecomesADecalOnTheSelectedPartAndATextFileIsRefused) {
    const std::string place = copyBricks(home.path + "/bricks.vntl");
    static const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                         0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02,
                                         0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44,
                                         0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a,
                                         0x00, 0x1f, 0xee, 0x03, 0xfd, 0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00,
                                         0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::string picture = home.path + "/sticker.png";
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    const std::string text = home.path + "/notes.png";
    std::ofstream(text, std::ios::binary) << "not a picture\n";

    auto vantor = startWith(place, "game:GetService('Selection'):Set({workspace.Brick2})");
    ASSERT_FALSE(seen.empty()) << err();
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"command-ui", "32866"}).rfind("enabled 1", 0) == 0;
    })) << vntui({"command-ui", "32866"});
    insertDecalFrom(picture);
    EXPECT_TRUE(waitUntil([&] { return selectedInExplorer() == std::vector<std::string>{"sticker"}; }))
        << vntui({"tree"});

    // The refused file, with the part selected again in the Explorer: a
    // message, and nothing more inserted.
    std::smatch m;
    const std::string tree = vntui({"tree"});
    ASSERT_TRUE(std::regex_search(tree, m, std::regex(R"re(item "Brick2" .* rect=(\d+),(\d+),(\d+),(\d+))re"))) << tree;
    vntui({"click", std::to_string((std::stoi(m[1]) + std::stoi(m[3])) / 2) + "," +
                        std::to_string((std::stoi(m[2]) + std::stoi(m[4])) / 2)});
    ASSERT_TRUE(waitUntil([&] { return selectedInExplorer() == std::vector<std::string>{"Brick2"}; }))
        << vntui({"tree"});
    insertDecalFrom(text);
    EXPECT_TRUE(answerMessageBox("return")) << "the refusal is told";
    settle();
    vntui({"key", "ctrl+s"});
    settle();
    ASSERT_TRUE(waitUntil([&] { return count(readBytes(place), "class=\"Decal\"") > 0; }));
    const std::string saved = readBytes(place);
    EXPECT_EQ(count(saved, "class=\"Decal\""), 1u);
    // Under Brick2: the decal's item comes inside the part's, before the next part.
    const std::size_t brick2 = saved.find(">Brick2<"), brick3 = saved.find(">Brick3<"), decal = saved.find(">sticker<");
    ASSERT_NE(decal, std::string::npos) << saved;
    EXPECT_TRUE(brick2 < decal && decal < brick3) << saved;
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace
