#include "studio/frame/ProgramSwitches.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace VNT {

namespace {

// The port a server listens on when --port is not given: the test launches'.
constexpr int kDefaultServerPort = 53640;

// A whole decimal number within [low, high], nothing else.
bool readWholeNumber(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 10 || text[0] < '0' || text[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

// An argument as a one-line message shows it: control characters become
// '?' and a long one is cut.
std::string shown(const std::string& text) {
    std::string line = text.substr(0, 200);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return text.size() > 200 ? line + "..." : line;
}

bool isStudioFlag(const char* name) {
    static const char* const kFlags[] = {"No3D",      "Browser",     "Embedding", "Automation",
                                         "Regserver", "Unregserver", "Register",  "Unregister"};
    for (const char* flag : kFlags)
        if (strcasecmp(name, flag) == 0)
            return true;
    return false;
}

// The studio's modes that end or replace the game's window.
bool isStudioMode(const char* name) {
    static const char* const kModes[] = {"Browser",     "Embedding", "Automation", "Regserver",
                                         "Unregserver", "Register",  "Unregister"};
    for (const char* mode : kModes)
        if (strcasecmp(name, mode) == 0)
            return true;
    return false;
}

}  // namespace

SwitchCheck readProgramSwitches(const std::vector<std::string>& arguments, ProgramSwitches& switches,
                                std::string& error) {
    switches = ProgramSwitches();
    bool help = false;
    bool version = false;
    bool portGiven = false;
    bool studioPlace = false;
    std::string studioMode;
    const auto bad = [&error](const std::string& text) {
        error = "vantor: " + shown(text);
        return SwitchCheck::Bad;
    };
    const auto setMode = [&](GameMode mode, const std::string& arg) {
        if (switches.mode != GameMode::Studio) {
            error = "vantor: " + shown(arg) + " cannot go with another of --server, --join and --play";
            return false;
        }
        switches.mode = mode;
        return true;
    };
    switches.port = kDefaultServerPort;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool last = i + 1 == arguments.size();
        if (arg == "--help") {
            help = true;
            continue;
        }
        if (arg == "--version") {
            version = true;
            continue;
        }
        if (arg == "--diagnostics") {
            switches.diagnostics = true;
            rest.push_back(arg);
            continue;
        }
        if (arg == "--headless") {
            switches.headless = true;
            continue;
        }
        if (arg == "--server" || arg == "--play" || arg == "--join" || arg == "--port" || arg == "--name") {
            if (last)
                return bad(arg + " needs a value");
            const std::string& value = arguments[++i];
            if (arg == "--server" || arg == "--play") {
                if (!setMode(arg == "--server" ? GameMode::Server : GameMode::Play, arg))
                    return SwitchCheck::Bad;
                if (value.empty())
                    return bad(arg + " needs a place");
                switches.place = value;
            } else if (arg == "--join") {
                if (!setMode(GameMode::Join, arg))
                    return SwitchCheck::Bad;
                const std::size_t colon = value.rfind(':');
                if (colon == std::string::npos || colon == 0)
                    return bad("--join needs HOST:PORT: " + value);
                if (!readWholeNumber(value.substr(colon + 1), 1, 65535, switches.port))
                    return bad("--join needs a port from 1 to 65535: " + value);
                switches.host = value.substr(0, colon);
            } else if (arg == "--port") {
                int port = 0;
                if (!readWholeNumber(value, 0, 65535, port))
                    return bad("--port needs a whole number from 0 to 65535: " + value);
                portGiven = true;
                switches.port = port;
            } else {
                if (value.empty() || value.size() > 100)
                    return bad("--name needs a name of 1 to 100 characters");
                switches.name = value;
            }
            continue;
        }
        // The studio's command line: a switch is '-' or '/' and a name in
        // any case (an argument that starts with '/' and holds another
        // slash is an absolute path); BaseUrl and Script take the next
        // argument as it stands; there is one place at the most.
        const bool path = !arg.empty() && arg[0] == '/' && arg.find('/', 1) != std::string::npos;
        if (arg.empty() || path || (arg[0] != '-' && arg[0] != '/')) {
            if (studioPlace)
                return bad("more than one place: " + arg);
            studioPlace = true;
            rest.push_back(arg);
            continue;
        }
        const char* name = arg.c_str() + 1;
        if (strcasecmp(name, "BaseUrl") == 0 || strcasecmp(name, "Script") == 0) {
            if (last)
                return bad(arg + " needs a value");
            rest.push_back(arg);
            rest.push_back(arguments[++i]);
            continue;
        }
        if (!isStudioFlag(name))
            return bad("unknown option " + arg);
        if (isStudioMode(name))
            studioMode = arg;
        rest.push_back(arg);
    }
    if (switches.mode == GameMode::Studio || switches.mode == GameMode::Play) {
        if (portGiven)
            return bad("--port goes with --server");
    }
    if (switches.mode != GameMode::Server && switches.headless)
        return bad("--headless goes with --server");
    if (switches.mode != GameMode::Join && !switches.name.empty())
        return bad("--name goes with --join");
    if (switches.mode == GameMode::Join && portGiven)
        return bad("--port goes with --server; --join takes HOST:PORT");
    if (switches.mode != GameMode::Studio) {
        if (studioPlace)
            return bad("a game opens no second place");
        if (!studioMode.empty())
            return bad(studioMode + " cannot go with a game");
    }
    if (switches.mode == GameMode::Server || switches.mode == GameMode::Play)
        switches.studioArguments.push_back(switches.place);
    switches.studioArguments.insert(switches.studioArguments.end(), rest.begin(), rest.end());
    if (help)
        return SwitchCheck::Help;
    return version ? SwitchCheck::Version : SwitchCheck::Run;
}

std::string shippedScriptAddress(const std::string& name) { return "vntasset://scripts/" + name + ".lua"; }

GameScript gameScript(const ProgramSwitches& switches) {
    GameScript script;
    // The script's values travel as arguments, never as text of the chunk.
    const auto call = [&script](const char* name) {
        script.chunk = "return assert(loadfile('" + shippedScriptAddress(name) + "'))(...)";
        script.shipped = name;
    };
    switch (switches.mode) {
    case GameMode::Studio: break;
    case GameMode::Server:
        call("gameserver");
        script.arguments = {Reflection::Value(0), Reflection::Value(switches.port)};
        break;
    case GameMode::Play: call("visit"); break;
    case GameMode::Join:
        call("join");
        script.arguments = {Reflection::Value(switches.host), Reflection::Value(switches.port)};
        if (!switches.name.empty())
            script.arguments.push_back(Reflection::Value(switches.name));
        // The player asked for this server on the command line: the join
        // may reach any address, as the developers' host's client does.
        script.identity = 4;
        break;
    }
    return script;
}

}  // namespace VNT
