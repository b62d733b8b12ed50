// Feeds arbitrary bytes to the program's switch check as a command line
// (arguments split at NUL bytes): every line is read, refused with one line
// of reasons or answered with help, never a crash; a game that is accepted
// has its values in range.
#include "studio/frame/ProgramSwitches.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size && arguments.size() < 64; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    VNT::ProgramSwitches switches;
    std::string error;
    switch (VNT::readProgramSwitches(arguments, switches, error)) {
    case VNT::SwitchCheck::Bad:
        if (error.rfind("vantor: ", 0) != 0 || error.find('\n') != std::string::npos)
            __builtin_trap();
        break;
    case VNT::SwitchCheck::Run:
        if (switches.port < 0 || switches.port > 65535)
            __builtin_trap();
        if (switches.mode == VNT::GameMode::Join && (switches.host.empty() || switches.port == 0))
            __builtin_trap();
        if (switches.scripts.size() > arguments.size())
            __builtin_trap();
        // A server and a player alone always have their place.
        if ((switches.mode == VNT::GameMode::Server || switches.mode == VNT::GameMode::Play) && switches.place.empty())
            __builtin_trap();
        (void)VNT::gameScript(switches);
        break;
    default: break;
    }
    return 0;
}
