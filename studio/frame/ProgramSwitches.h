// The program's command line, read once against the table of its switches
// (ProgramSwitchTable.h): one executable is the studio (PLACE, -Script,
// -BaseUrl, ...), a game server (--server PLACE [--port N] [--headless]), a
// player of a server's game (--join HOST:PORT [--name NAME]), a player of a
// place alone (--play PLACE) and the automation server (/Automation). The
// check runs before anything opens, so a mistyped switch or a bad value
// ends the program with a one-line message instead of being ignored.
#pragma once

#include "studio/frame/ProgramUsage.h"
#include "core/reflection/Value.h"

#include <string>
#include <vector>

namespace VNT {

enum class GameMode { Studio, Server, Join, Play };

// /Regserver or /Unregserver: the last one given.
enum class Registration { None, Register, Unregister };

struct ProgramSwitches {
    GameMode mode = GameMode::Studio;
    // The place the studio opens, or the one --server and --play open;
    // empty for none (the studio opens an empty place).
    std::string place;
    // --server's port (0: any free port) or the port of --join's server.
    int port = 0;
    // --join's host and the optional player name.
    std::string host;
    std::string name;
    // --server on the headless back end even where there is a display.
    bool headless = false;
    bool diagnostics = false;
    // The -Script texts in their order, each as it came.
    std::vector<std::string> scripts;
    // -BaseUrl's URL, as it came.
    bool baseUrlGiven = false;
    std::string baseUrl;
    bool no3D = false;
    bool browser = false;
    bool automation = false;
    bool embedding = false;
    Registration registration = Registration::None;
};

enum class SwitchCheck { Run, Help, Version, Bad };

// Reads the arguments after the program's name. Bad comes with a one-line
// message in `error` ("vantor: ..."); Help wins over Version, both over Run.
SwitchCheck readProgramSwitches(const std::vector<std::string>& arguments, ProgramSwitches& switches,
                                std::string& error);

// How the program ends for Help and Bad, before anything opens: the usage
// on standard output with status 0, or the message and the usage on
// standard error with status 2.
struct SwitchAnswer {
    std::string text;
    bool toStandardError = false;
    int status = 0;
};
SwitchAnswer switchAnswer(SwitchCheck check, const std::string& error);

// What a game mode runs in its document once the place is open: a chunk
// that loads one of the shipped scripts, the values it is called with and
// the identity it runs under.
struct GameScript {
    std::string chunk;
    std::vector<Reflection::Value> arguments;
    int identity = 1;
    std::string shipped;  // the shipped script the chunk runs ("join"); empty for none
};

// The address of a shipped script ("vntasset://scripts/NAME.lua").
std::string shippedScriptAddress(const std::string& name);

// The game script of a game mode (none for the studio: an empty chunk).
GameScript gameScript(const ProgramSwitches& switches);

}  // namespace VNT
