// The program's arguments as the C runtime gave them to main, kept for the
// code that reads them later (the application object's command-line
// parsing), the way the runtime's own argument globals serve it. main
// stores them once at start-up.
#pragma once

#include <string>
#include <vector>

namespace win {

void SetCommandLineArguments(int argc, const char* const* argv);
// The program name first; empty before SetCommandLineArguments.
const std::vector<std::string>& GetCommandLineArguments();

}  // namespace win
