#pragma once
// The command families of vntprobe. Each family ("ui", "mfc", …) lives in a
// source file of its own and is one entry of the table in main.cpp.

#include <string>
#include <vector>

namespace VNT::Probe {

// Runs one family with the words after its name; answers the exit status.
using CommandRun = int (*)(const std::vector<std::string>& args);

// The "ui" family (UiCommand.cpp): a scene on the headless screen.
int runUi(const std::vector<std::string>& args);
extern const char kUiUsage[];

struct Command {
    const char* name;
    const char* usage;  // one line, after "vntprobe "
    CommandRun run;
};

}  // namespace VNT::Probe
