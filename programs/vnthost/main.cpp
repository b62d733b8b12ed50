// vnthost: a headless host of one game. Loads a place (when given), runs
// each --script FILE in its script context as command-line scripts run
// (identity 1, chunk name "Doc script"; an error that escapes one ends the
// host with status 1), runs the game for the seconds of game time asked for,
// prints what is where and can save the place. Script output lines are
// printed as they come. The place's own Script instances start when the
// game runs; --timeout S stops a game script that runs S seconds without the
// game stepping ("Game script timout"); --script-memory MIB limits the
// memory the game's scripts hold to MIB MiB (default 1024, 0: none).
//
// --server PORT serves the place (PORT 0: the system chooses; "listening
// PORT" gives the bound port) and, as vantor --server, gives every joining
// player a character at a spawn location. --client HOST:PORT joins that
// server with an empty game as the automation identity ("connected
// HOST:PORT", or "connection failed CODE REASON" and status 1). --identity
// N sets the identity of the scripts after it (default 1); --version TEXT
// the network version string that a client sends and a server expects;
// --packet-loss F sets the network simulator's loss (the fraction F of the
// datagrams sent is lost) before the game serves or joins.
//
// --window WxH draws the place live in a window of W x H pixels on the X
// display while the game runs (with --client, the game the server sends);
// --diagnostics (with --window) offers the diagnostics channel on the
// session bus meanwhile; --print-input (with --window) prints each input
// event the game gets from the window as "input TYPE key=K mods=M x=X y=Y";
// --player NAME (with --window, a solo place) makes the local player NAME,
// whose character is the workspace's character model of that name. A
// windowed client makes its local player once connected (named NAME, or
// named by the server when --player is not given) and asks the server for
// its character. The window shows the game's HUD and, below the view, the
// chat prompt.
//
//     vnthost [PLACE] [--server PORT] [--client HOST:PORT] [--identity N] [--script FILE]...
//             [--version TEXT] [--seconds S] [--timeout S] [--script-memory MIB] [--save FILE]
//             [--packet-loss F] [--window WxH [--diagnostics] [--print-input] [--player NAME]]
//     vnthost --version | --help
//
// SIGTERM or SIGINT ends the game as if its time had passed: the summary
// is printed (and the place saved when asked) once it has started, so a
// test stops a server or client when the state it checks is reached.
//
// Bad or missing arguments print the usage to standard error (status 2).

#include "characters/accoutrement/Accoutrement.h"
#include "core/content/ContentProvider.h"
#include "core/http/Http.h"
#include "core/ConsoleEcho.h"
#include "core/StandardOut.h"
#include "network/NetworkModule.h"
#include "network/NetworkSettings.h"
#include "platform/win/CloseSignals.h"
#include "platform/win/Registry.h"
#include "programs/vnthost/host/Host.h"
#include "WindowedGame.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

using namespace VNT;

namespace {

const char kUsage[] =
    "usage: vnthost [PLACE] [--server PORT] [--client HOST:PORT] [--identity N] [--script FILE]...\n"
    "               [--version TEXT] [--seconds S] [--timeout S] [--script-memory MIB] [--save FILE]\n"
    "               [--packet-loss F] [--window WxH [--diagnostics] [--print-input] [--player NAME]]\n"
    "       vnthost --version | --help\n"
    "Runs one game: loads PLACE, runs the scripts, steps the game for S seconds of game\n"
    "time (default 2) and prints what is where; serves it, joins a server, or draws it\n"
    "in a window of W x H pixels on the X display. SIGTERM or SIGINT ends the game as if\n"
    "its time had passed.\n";

// A whole decimal number within [low, high].
bool parseInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || end == text || *end || v < low || v > high)
        return false;
    value = int(v);
    return true;
}

struct WindowOptions {
    int width = 0;  // 0: no window
    int height = 0;
    bool diagnostics = false;
    bool printInput = false;
    std::string player;  // empty: no local player
};

// Set by SIGTERM and SIGINT: the game ends as if its time had passed.
std::atomic<bool> stopSignalled{false};

// The network version string of this build: the program's version, which
// vantor sends and expects too, so that either program joins the other's
// server.
const char defaultVersion[] = VANTOR_VERSION;

// The window's size: "WxH", each side 100 to 8192 pixels.
bool parseSize(const std::string& text, WindowOptions& window) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const std::string w = text.substr(0, x);
    const std::string h = text.substr(x + 1);
    return parseInt(w.c_str(), 100, 8192, window.width) && parseInt(h.c_str(), 100, 8192, window.height);
}

bool parse(int argc, char** argv, Host::Options& options, std::string& version, double& packetLoss,
           WindowOptions& window) {
    int identity = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--window" && i + 1 < argc) {
            if (!parseSize(argv[++i], window))
                return false;
        } else if (arg == "--diagnostics") {
            window.diagnostics = true;
        } else if (arg == "--print-input") {
            window.printInput = true;
        } else if (arg == "--player" && i + 1 < argc) {
            window.player = argv[++i];
            if (window.player.empty() || window.player.size() > 100)
                return false;
        } else if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            options.seconds = std::strtod(argv[++i], &end);
            if (!end || *end || !(options.seconds >= 0.0) || options.seconds > 1e6)
                return false;
        } else if (arg == "--timeout" && i + 1 < argc) {
            char* end = nullptr;
            options.timeout = std::strtod(argv[++i], &end);
            if (!end || *end || options.timeout < 0.0)
                return false;
        } else if (arg == "--script-memory" && i + 1 < argc) {
            // MiB of script memory (0: no limit).
            int megabytes = 0;
            if (!parseInt(argv[++i], 0, 1 << 20, megabytes))
                return false;
            options.scriptMemory = static_cast<long long>(megabytes) << 20;
        } else if (arg == "--save" && i + 1 < argc) {
            options.save = argv[++i];
        } else if (arg == "--script" && i + 1 < argc) {
            options.scripts.push_back(Host::ScriptFile{argv[++i], identity});
        } else if (arg == "--identity" && i + 1 < argc) {
            if (!parseInt(argv[++i], 0, 7, identity))
                return false;
        } else if (arg == "--server" && i + 1 < argc) {
            if (!parseInt(argv[++i], 0, 65535, options.serverPort))
                return false;
        } else if (arg == "--client" && i + 1 < argc) {
            const std::string target = argv[++i];
            const std::size_t colon = target.rfind(':');
            if (colon == std::string::npos || colon == 0 ||
                !parseInt(target.c_str() + colon + 1, 1, 65535, options.clientPort))
                return false;
            options.clientHost = target.substr(0, colon);
        } else if (arg == "--packet-loss" && i + 1 < argc) {
            char* end = nullptr;
            packetLoss = std::strtod(argv[++i], &end);
            if (!end || *end || !(packetLoss >= 0.0 && packetLoss <= 1.0))
                return false;
        } else if (arg == "--version" && i + 1 < argc) {
            version = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && options.place.empty()) {
            options.place = arg;
        } else {
            return false;
        }
    }
    if ((window.diagnostics || window.printInput || !window.player.empty()) && window.width == 0)
        return false;
    // A server has no local player.
    if (!window.player.empty() && options.serverPort >= 0)
        return false;
    // The window shows a place, or the game of the server a client joins.
    if (window.width != 0 && options.place.empty() && options.clientHost.empty())
        return false;
    // A client joins with an empty game; a server serves a place.
    if (!options.clientHost.empty() && (!options.place.empty() || options.serverPort >= 0))
        return false;
    if (options.serverPort >= 0 && options.place.empty())
        return false;
    return !options.place.empty() || !options.scripts.empty() || !options.clientHost.empty();
}

// The application's layout override: on exactly when the DWORD registry
// value "OverrideLockViewGamelayout" under the product's key is 1. It makes
// accoutrements be saved in full.
bool readLayoutOverride() {
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, win::KEY_READ, &key) !=
        win::ERROR_SUCCESS)
        return false;
    win::DWORD value = 0;
    win::DWORD size = sizeof value;
    const win::LONG result = win::RegQueryValueEx(key, "OverrideLockViewGamelayout", nullptr, nullptr,
                                                  reinterpret_cast<win::BYTE*>(&value), &size);
    win::RegCloseKey(key);
    return result == win::ERROR_SUCCESS && size == sizeof value && value == 1;
}

}  // namespace

// The close signals are blocked before anything else of the program runs:
// from its first instant a signal ends the game in order.
VNT_BLOCK_CLOSE_SIGNALS_AT_START

int main(int argc, char** argv) {
    // HTTP requests go through the WinINet flavour of the client.
    Http::setBackend(0);
    Host::Options options;
    std::string version = defaultVersion;
    double packetLoss = 0.0;
    WindowOptions windowOptions;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::cout << kUsage;
            return 0;
        }
    // --version alone asks for the program's version; with a TEXT after it
    // it sets the network version.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "vnthost " << VANTOR_VERSION << "\n";
        return 0;
    }
    if (!parse(argc, argv, options, version, packetLoss, windowOptions)) {
        std::cerr << kUsage;
        return 2;
    }
    Network::initializeModule(version);
    NetworkSettings::singleton()->packetLoss = float(packetLoss);
    Accoutrement::setLayoutOverride(readLayoutOverride());
#ifdef VANTOR_CONTENT_FOLDER
    // The character files and other shipped assets come from the source
    // tree's content folder.
    try {
        ContentProvider::setAssetFolder(VANTOR_CONTENT_FOLDER);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
    }
#endif
    ConsoleEcho messages;
    StandardOut::singleton()->addListener(&messages);
    std::unique_ptr<WindowedGame> window;
    if (windowOptions.width != 0) {
        try {
            window =
                std::make_unique<WindowedGame>(windowOptions.width, windowOptions.height, windowOptions.diagnostics);
        } catch (const std::exception& e) {
            std::cerr << "vnthost: " << e.what() << "\n";
            StandardOut::singleton()->removeListener(&messages);
            return 1;
        }
        window->setPrintInput(windowOptions.printInput);
        window->setLocalPlayer(windowOptions.player);
        window->install(options);
    }
    // A window waits for its messages: the signal wakes it, so that the
    // host sees the stop.
    WindowedGame* waiting = window.get();
    auto signals = std::make_unique<win::CloseSignalWatch>([waiting](int) {
        stopSignalled = true;
        if (waiting)
            waiting->wake();
    });
    options.exitRequested = [chosen = options.exitRequested] { return stopSignalled || (chosen && chosen()); };
    Host host(options);
    const Host::Result result = host.run(std::cout, std::cerr);
    if (result == Host::TimedOut) {
        // A step still holds the game and cannot be stopped: end the process
        // here, before anything is destroyed under the running step.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(result);
    }
    // The watch goes before the window it wakes.
    signals.reset();
    window.reset();
    StandardOut::singleton()->removeListener(&messages);
    return result;
}
