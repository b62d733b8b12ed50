/*
 * Holds the command-line switches in one constant array and finds the row an argument names.
 * Callers receive pointers into that array, which lasts for the whole run, so there is nothing to
 * free. The search only recognises the spelling; reading the value that follows is left to the
 * caller.
 */
#include "studio/frame/ProgramSwitchTable.h"

#include <iterator>
#include <strings.h>

namespace VNT {

namespace {

using L = SwitchLine;
using S = SwitchShown;

// Two rows may share an id: /Regserver and /Register both give Switch::Regserver, so the reader
// treats them alike and only the first shows in the usage. The place's row has an empty name and
// is there for the usage alone, as no argument matches it.
const SwitchEntry kSwitches[] = {
    {Switch::Place, "", "PLACE", L::Studio, S::Optional,
     "the place to open (a model file opens in a new place); without it an empty place"},
    {Switch::BaseUrl, "-BaseUrl", "URL", L::Studio, S::Optional,
     "the web service of the start page, the machine profile and the error reports"},
    {Switch::Script, "-Script", "TEXT", L::Studio, S::Repeated, "runs TEXT in every open place once it has opened"},
    {Switch::No3D, "-No3D", nullptr, L::Studio, S::Optional,
     "documents show their statistics report instead of the game"},
    {Switch::Browser, "-Browser", nullptr, L::Studio, S::Optional,
     "shows the player's start page of -BaseUrl in a window of its own, no studio"},
    {Switch::Diagnostics, "--diagnostics", nullptr, L::Studio, S::Optional,
     "offers the diagnostics channel on the session bus, for vntui"},
    {Switch::Server, "--server", "PLACE", L::Server, S::Needed,
     "serves PLACE to players and prints \"serving PORT\"; without a display it runs without a window"},
    {Switch::Port, "--port", "N", L::Server, S::Optional,
     "the server's port, 0 to 65535 (default 53640; 0: any free port)"},
    {Switch::Headless, "--headless", nullptr, L::Server, S::Optional,
     "the server runs without a window even where there is a display"},
    {Switch::Join, "--join", "HOST:PORT", L::Join, S::Needed, "plays the game of the server at HOST:PORT"},
    {Switch::Name, "--name", "NAME", L::Join, S::Optional,
     "the player's name, 1 to 100 characters (without it the server names the player)"},
    {Switch::Play, "--play", "PLACE", L::Play, S::Needed, "plays PLACE alone"},
    {Switch::Automation, "/Automation", nullptr, L::Service, S::Alternative,
     "serves the automation objects on the session bus (org.vantor.Automation) without a window until the "
     "last client lets go"},
    {Switch::Embedding, "/Embedding", nullptr, L::Service, S::Alternative, "the same as /Automation"},
    {Switch::Regserver, "/Regserver", nullptr, L::Service, S::Alternative,
     "registers the automation server and writes its D-Bus service file, then ends"},
    {Switch::Unregserver, "/Unregserver", nullptr, L::Service, S::Alternative,
     "unregisters the automation server and removes its service file, then ends"},
    {Switch::Regserver, "/Register", nullptr, L::Service, S::Hidden, ""},
    {Switch::Unregserver, "/Unregister", nullptr, L::Service, S::Hidden, ""},
    {Switch::Version, "--version", nullptr, L::Info, S::Alternative, "prints the program's version"},
    {Switch::Help, "--help", nullptr, L::Info, S::Alternative, "prints this text"},
};

// "--name" exactly; "-Name" or "/Name" in any case.
bool names(const SwitchEntry& entry, const std::string& argument) {
    const std::string name = entry.name;
    // A lone "-" or "/" is too short to name a switch.
    if (name.empty() || argument.size() < 2)
        return false;
    // Tested first, because a "--" name also starts with '-' and would otherwise be matched in any
    // case by the comparison below.
    if (name.compare(0, 2, "--") == 0)
        return argument == name;
    if (argument[0] != '-' && argument[0] != '/')
        return false;
    // The first character is left out on both sides, so "/script" finds -Script and "-automation"
    // finds /Automation. A path such as "/home/a" matches no row.
    return strcasecmp(argument.c_str() + 1, name.c_str() + 1) == 0;
}

}  // namespace

const SwitchEntry* programSwitchTable(std::size_t* count) {
    *count = std::size(kSwitches);
    return kSwitches;
}

const SwitchEntry* findProgramSwitch(const std::string& argument) {
    for (const SwitchEntry& entry : kSwitches)
        if (names(entry, argument))
            return &entry;
    return nullptr;
}

}  // namespace VNT
