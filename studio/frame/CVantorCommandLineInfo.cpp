/*
 * Turns switches that are already parsed into the framework's shell command, file name and run
 * flags, after logging the raw command line.
 */
#include "studio/frame/CVantorCommandLineInfo.h"

#include "studio/frame/ProgramSwitches.h"
#include "core/StandardOut.h"
#include "platform/win/CommandLine.h"

namespace VNT {

namespace {

void logCommandLine() {
    const std::vector<std::string>& arguments = win::GetCommandLineArguments();
    // The program name counts as one argument, so a start without switches logs nothing.
    if (arguments.size() < 2)
        return;
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += argument;
    }
    // Passed as an argument, not as the format, so a percent sign in a path prints unchanged.
    StandardOut::singleton()->print(MessageType::Info, "%s", line.c_str());
}

}  // namespace

CVantorCommandLineInfo::CVantorCommandLineInfo(const ProgramSwitches& switches)
    : m_bBrowser(switches.browser), m_bNo3D(switches.no3D), m_scripts(switches.scripts) {
    logCommandLine();
    m_strFileName = switches.place.c_str();
    // Registration outranks the place: Register with a place still gives AppRegister, though the
    // file name stays set.
    switch (switches.registration) {
    case Registration::Register: m_nShellCommand = AppRegister; break;
    case Registration::Unregister: m_nShellCommand = AppUnregister; break;
    case Registration::None: m_nShellCommand = switches.place.empty() ? FileNew : FileOpen; break;
    }
    m_bRunEmbedded = switches.embedding ? win::TRUE : win::FALSE;
    m_bRunAutomated = switches.automation ? win::TRUE : win::FALSE;
    // Reads both flags, so it must follow their assignments.
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

}  // namespace VNT
