// The program's switches, once: each one's spelling, its value, the line
// of the usage it shows on and its help. The command line is read against
// this table (ProgramSwitches.h) and the usage of --help is written from it
// (ProgramUsage.h), so a switch the usage names is one the program takes.
#pragma once

#include <cstddef>
#include <string>

namespace VNT {

enum class Switch {
    Place,
    BaseUrl,
    Script,
    No3D,
    Browser,
    Diagnostics,
    Server,
    Port,
    Headless,
    Join,
    Name,
    Play,
    Automation,
    Embedding,
    Regserver,
    Unregserver,
    Version,
    Help
};

// The synopsis line a switch belongs to: the studio, a game's three modes,
// the automation server and what only prints.
enum class SwitchLine { Studio, Server, Join, Play, Service, Info };

// How the synopsis shows a switch: needed, optional, repeatable, one of the
// line's alternatives, or not at all (a second spelling).
enum class SwitchShown { Needed, Optional, Repeated, Alternative, Hidden };

struct SwitchEntry {
    Switch id;
    // As written in the usage. "--name" is matched exactly; "-Name" also
    // as "/Name" and in any case; the place has no name.
    const char* name;
    // The value that follows it ("URL"), or null when it takes none.
    const char* value;
    SwitchLine line;
    SwitchShown shown;
    const char* help;
};

// The table in the order of the usage.
const SwitchEntry* programSwitchTable(std::size_t* count);

// The entry an argument names, or null: an argument is a switch only when
// the table names it.
const SwitchEntry* findProgramSwitch(const std::string& argument);

}  // namespace VNT
