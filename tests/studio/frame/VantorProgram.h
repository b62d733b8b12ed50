// The studio program on the X display, as the studio's X11 cases start it:
// a fresh home for every test, a capture server of the test's own on the
// loopback address for the machine profile, and the diagnostics channel
// (programs/vntui) to look at its windows and to close it.
#pragma once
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
#include "support/SecondStart.h"
#include "support/XdndSource.h"

namespace vantor_x11 {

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
inline std::pair<std::pair<int, int>, bool> shownByCamera(const int rect[4], const Vec& eye,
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
inline std::pair<int, int> shownByDefaultCamera(const int rect[4], const Vec& point) {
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

    // A case whose program the user closed in studio mode wrote the layout
    // file: the studio starts once more in its home and must show the bars
    // as left, drawn as their commands enable them.
    void TearDown() override {
        if (HasFailure() || !std::filesystem::exists(home.path + "/data/Vantor/IDESettings.xml"))
            return;
        for (const std::string& problem :
             testing_support::secondStartProblems(VANTOR_PROGRAM, home.path, environment, barsLeft))
            ADD_FAILURE() << problem;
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
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
        auto vantor = start({place, "--diagnostics", "-Script",
                             "game:GetService('RunService').Stepped:connect(function() "
                             "if not asked then asked = true print('exit asked') game:Close() end end)"});
        seen = waitForWindow([](const Window& w) { return w.cls == "MDICLIENT"; });
        return vantor;
    }

    // Closes the main frame (the top-level window with the MDI client); the
    // bars it shows as it closes are what the next start must show.
    void closeMainFrame(const std::vector<Window>& seen) {
        for (const Window& w : seen)
            if (w.cls == "MDICLIENT") {
                barsLeft = testing_support::shownBars(vntui({"bars", "--controls"}));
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

    // A script timeout of one second, chosen in the user's saved settings.
    void saveScriptTimeoutOfOneSecond() {
        std::filesystem::create_directories(home.path + "/data/Vantor");
        std::ofstream(home.path + "/data/Vantor/GlobalSettings7.xml")
            << "<vantor version=\"4\"><Item class=\"DebugSettings\"><Properties>"
               "<int name=\"scriptTimeout\">1</int></Properties></Item></vantor>";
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
    // The bars the program showed as closeMainFrame closed it.
    std::vector<std::string> barsLeft;
};

// The game window (the child "Vantor" with id 1) among the windows.
inline const Window* gameWindow(const std::vector<Window>& list) {
    for (const Window& w : list)
        if (w.text == "Vantor" && w.id == 1)
            return &w;
    return nullptr;
}

// A PNG's pixels as RGB rows, top first; false when it does not decode.
inline bool decodePng(const std::string& bytes, int* width, int* height, std::vector<std::uint8_t>* rgb) {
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

}  // namespace vantor_x11
