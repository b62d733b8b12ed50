/*
 * Turns the argument list into a ProgramSwitches value, and that value into the script a game
 * starts with; it also gives the usage text for help and for errors. SwitchReader walks the
 * arguments once, storing values and refusing what is wrong on its own. Combinations are judged
 * after the last argument, so switches may come in any order. The first refusal ends the reading,
 * leaving one message in error and switches partly filled.
 */
#include "studio/frame/ProgramSwitches.h"

#include "studio/frame/ProgramSwitchTable.h"

#include <cerrno>
#include <cstdlib>

namespace VNT {

namespace {

// The port a server listens on when --port is not given: the test launches'.
constexpr int kDefaultServerPort = 53640;

// A whole decimal number within [low, high], nothing else.
bool readWholeNumber(const std::string& text, int low, int high, int& value) {
    // strtol alone would accept leading spaces and signs, so " 5" and "+5" are turned away here.
    if (text.empty() || text.size() > 10 || text[0] < '0' || text[0] > '9')
        return false;
    // strtol sets errno on overflow but never clears it, so an old error would look like a failure
    // of this number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // end must have reached the end of the text, which refuses "80x". On failure value keeps what
    // it had.
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

// An argument as a one-line message shows it: control characters become
// '?' and a long one is cut.
std::string shown(const std::string& text) {
    std::string line = text.substr(0, 200);
    // The cast keeps bytes from 128 up, as in UTF-8 text, from counting as negative and turning
    // into '?'.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return text.size() > 200 ? line + "..." : line;
}

// Reads a command line into `switches` against the table: an argument the
// table names is a switch (its value, when it takes one, is the next
// argument as it stands); any other argument that starts with '-' is an
// unknown switch; the rest, absolute paths among them, is a place.
class SwitchReader {
public:
    SwitchReader(ProgramSwitches& switches, std::string& error) : switches(switches), error(error) {}

    // Only switches is reset here, not the reader's own flags, so a reader serves for one reading.
    // error is written on a refusal alone and means something only together with Bad.
    SwitchCheck read(const std::vector<std::string>& arguments) {
        switches = ProgramSwitches();
        // The default goes in before the arguments, so that --port or --join can replace it.
        switches.port = kDefaultServerPort;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            const SwitchEntry* entry = findProgramSwitch(argument);
            if (!entry) {
                // An empty argument is no option and goes on to count as the place.
                if (!argument.empty() && argument[0] == '-') {
                    refuse("unknown option " + argument);
                    return SwitchCheck::Bad;
                }
                if (!takePlace(argument))
                    return SwitchCheck::Bad;
                continue;
            }
            std::string value;
            if (entry->value) {
                if (i + 1 == arguments.size()) {
                    refuse(argument + " needs a value");
                    return SwitchCheck::Bad;
                }
                // Moving i on keeps the value from being read as a switch itself: in "--name
                // --help" the player is called "--help" and no help is asked for.
                value = arguments[++i];
            }
            if (!take(entry->id, argument, value))
                return SwitchCheck::Bad;
        }
        // Comes before help and version, so "--headless --help" is Bad rather than Help. When both
        // help and version are given, help wins.
        if (!checkCombination())
            return SwitchCheck::Bad;
        if (help)
            return SwitchCheck::Help;
        return version ? SwitchCheck::Version : SwitchCheck::Run;
    }

private:
    ProgramSwitches& switches;
    std::string& error;
    bool help = false;
    bool version = false;
    bool portGiven = false;
    bool studioPlace = false;
    // The last of the studio's switches that end or replace its frame, as written.
    std::string studioMode;

    // Sets the one-line message; false.
    bool refuse(const std::string& text) {
        // The whole message is cut to length, so the words before a quoted argument count towards
        // the 200 bytes. Returning false lets a caller refuse and fail in one statement.
        error = "vantor: " + shown(text);
        return false;
    }

    bool takePlace(const std::string& argument) {
        // A flag is needed, since place itself may be empty or may have been written by
        // takeGamePlace.
        if (studioPlace)
            return refuse("more than one place: " + argument);
        studioPlace = true;
        switches.place = argument;
        return true;
    }

    bool setMode(GameMode mode, const std::string& written) {
        // Repeating the same mode is refused too, as in "--play A --play B".
        if (switches.mode != GameMode::Studio)
            return refuse(written + " cannot go with another of --server, --join and --play");
        switches.mode = mode;
        return true;
    }

    bool takeGamePlace(GameMode mode, const std::string& written, const std::string& value) {
        if (!setMode(mode, written))
            return false;
        if (value.empty())
            return refuse(written + " needs a place");
        // The same field takePlace fills; checkCombination refuses a command line that gave both.
        switches.place = value;
        return true;
    }

    bool takeJoin(const std::string& written, const std::string& value) {
        if (!setMode(GameMode::Join, written))
            return false;
        // The last colon separates the port, so "[::1]:53640" gives the host "[::1]". A colon in
        // front, as in ":53640", leaves no host and is refused.
        const std::size_t colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0)
            return refuse("--join needs HOST:PORT: " + value);
        // Port 0 is allowed for --port but not here, because a client must name a real port to
        // connect to.
        if (!readWholeNumber(value.substr(colon + 1), 1, 65535, switches.port))
            return refuse("--join needs a port from 1 to 65535: " + value);
        switches.host = value.substr(0, colon);
        return true;
    }

    bool takePort(const std::string& value) {
        int port = 0;
        if (!readWholeNumber(value, 0, 65535, port))
            return refuse("--port needs a whole number from 0 to 65535: " + value);
        // The number cannot show whether the switch was given: "--port 53640" equals the default.
        portGiven = true;
        switches.port = port;
        return true;
    }

    bool takeName(const std::string& value) {
        // With empty names refused, an empty switches.name means that --name was not given;
        // checkCombination and gameScript rely on this.
        if (value.empty() || value.size() > 100)
            return refuse("--name needs a name of 1 to 100 characters");
        switches.name = value;
        return true;
    }

    // A case either stores its value and returns true or refuses with a message. A new Switch
    // value needs a case of its own, since the return after the switch ends the reading without a
    // message.
    bool take(Switch id, const std::string& written, const std::string& value) {
        switch (id) {
        case Switch::Place: return takePlace(value);
        case Switch::BaseUrl:
            switches.baseUrlGiven = true;
            switches.baseUrl = value;
            return true;
        case Switch::Script: switches.scripts.push_back(value); return true;
        case Switch::No3D: switches.no3D = true; return true;
        case Switch::Browser: return studioSwitch(switches.browser, written);
        case Switch::Diagnostics: switches.diagnostics = true; return true;
        case Switch::Server: return takeGamePlace(GameMode::Server, written, value);
        case Switch::Port: return takePort(value);
        case Switch::Headless: switches.headless = true; return true;
        case Switch::Join: return takeJoin(written, value);
        case Switch::Name: return takeName(value);
        case Switch::Play: return takeGamePlace(GameMode::Play, written, value);
        case Switch::Automation: return studioSwitch(switches.automation, written);
        case Switch::Embedding: return studioSwitch(switches.embedding, written);
        case Switch::Regserver: return registration(Registration::Register, written);
        case Switch::Unregserver: return registration(Registration::Unregister, written);
        case Switch::Version: version = true; return true;
        case Switch::Help: help = true; return true;
        }
        return false;
    }

    bool studioSwitch(bool& flag, const std::string& written) {
        flag = true;
        // Kept as the user typed it, so the refusal can quote "/automation" in that spelling.
        studioMode = written;
        return true;
    }

    bool registration(Registration kind, const std::string& written) {
        switches.registration = kind;
        studioMode = written;
        return true;
    }

    bool checkCombination() {
        const GameMode mode = switches.mode;
        // Join is left to a later test, whose message explains that the port belongs in HOST:PORT.
        if ((mode == GameMode::Studio || mode == GameMode::Play) && portGiven)
            return refuse("--port goes with --server");
        if (mode != GameMode::Server && switches.headless)
            return refuse("--headless goes with --server");
        if (mode != GameMode::Join && !switches.name.empty())
            return refuse("--name goes with --join");
        // Both switches write switches.port, so without this the later one would silently decide
        // which port is joined.
        if (mode == GameMode::Join && portGiven)
            return refuse("--port goes with --server; --join takes HOST:PORT");
        // studioPlace is set only by a place without a switch, so "A --play B" stops here while
        // "--play B" passes.
        if (mode != GameMode::Studio && studioPlace)
            return refuse("a game opens no second place");
        if (mode != GameMode::Studio && !studioMode.empty())
            return refuse(studioMode + " cannot go with a game");
        return true;
    }
};

}  // namespace

SwitchCheck readProgramSwitches(const std::vector<std::string>& arguments, ProgramSwitches& switches,
                                std::string& error) {
    return SwitchReader(switches, error).read(arguments);
}

// Help and Bad carry the usage, Bad with the error line ahead of it. Run and Version leave the
// switch and get an empty answer.
SwitchAnswer switchAnswer(SwitchCheck check, const std::string& error) {
    switch (check) {
    case SwitchCheck::Help: return {programUsage(), false, 0};
    case SwitchCheck::Bad: return {error + "\n" + programUsage(), true, 2};
    case SwitchCheck::Run:
    case SwitchCheck::Version: break;
    }
    return {};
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
    // The studio starts no game script, so the chunk stays empty.
    case GameMode::Studio: break;
    case GameMode::Server:
        call("gameserver");
        // Arguments go by position: the script gets the port second.
        script.arguments = {Reflection::Value(0), Reflection::Value(switches.port)};
        break;
    case GameMode::Play: call("visit"); break;
    case GameMode::Join:
        call("join");
        script.arguments = {Reflection::Value(switches.host), Reflection::Value(switches.port)};
        // Left out rather than passed empty, so the script sees nil as its third argument when no
        // name was given.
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
