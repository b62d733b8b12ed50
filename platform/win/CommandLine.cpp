/*
 * Copies main's arguments into one process-wide list, handed out by reference.
 */
#include "platform/win/CommandLine.h"

namespace win {

namespace {

std::vector<std::string>& arguments() {
    static std::vector<std::string> kept;
    return kept;
}

}  // namespace

void SetCommandLineArguments(int argc, const char* const* argv) {
    std::vector<std::string>& kept = arguments();
    kept.clear();
    // A null argv leaves the list empty; a null entry becomes an empty string.
    for (int i = 0; argv && i < argc; ++i)
        kept.emplace_back(argv[i] ? argv[i] : "");
}

const std::vector<std::string>& GetCommandLineArguments() { return arguments(); }

}  // namespace win
