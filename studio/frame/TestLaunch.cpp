#include "studio/frame/TestLaunch.h"

#include "studio/frame/ProgramSwitches.h"
#include "core/FileSystem.h"
#include "platform/win/CloseSignals.h"
#include "documentgame/CWorkspace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace VNT {

namespace {

std::string programPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

bool startProcess(const std::vector<std::string>& arguments, const std::string& folder) {
    if (arguments.empty())
        return false;
    // Everything the child needs is made before the fork: between fork and
    // exec a threaded process may not allocate.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* where = folder.empty() ? nullptr : folder.c_str();
    // A child that changes its folder, then runs the program; the program
    // is not waited for (the test game lives on its own), but the
    // intermediate process is, so no zombie stays behind.
    const pid_t first = ::fork();
    if (first < 0)
        return false;
    if (first == 0) {
        if (::fork() != 0)
            ::_exit(0);
        // The program starts as from a shell, with no signal blocked.
        win::unblockSignalsInChild();
        if (where && ::chdir(where) != 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(first, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> testArguments(TestLaunch launch, const std::string& copy, const std::string& baseUrl) {
    std::vector<std::string> arguments;
    if (!copy.empty())
        arguments.push_back(copy);
    arguments.push_back("-script");
    if (baseUrl.empty()) {
        // No web service: the scripts shipped with the program, called with
        // the same values the service's addresses carry (the user id 0 and
        // the port 53640); the player joins this machine.
        switch (launch) {
        case TestLaunch::PlaySolo: arguments.push_back("loadfile('" + shippedScriptAddress("visit") + "')()"); break;
        case TestLaunch::StartServer:
            arguments.push_back("loadfile('" + shippedScriptAddress("gameserver") + "')(0, 53640)");
            break;
        case TestLaunch::StartPlayer:
            arguments.push_back("loadfile('" + shippedScriptAddress("join") + "')('127.0.0.1', 53640)");
            break;
        }
        return arguments;
    }
    switch (launch) {
    case TestLaunch::PlaySolo: arguments.push_back("loadfile('" + baseUrl + "/game/visit.ashx')()"); break;
    case TestLaunch::StartServer:
        arguments.push_back("loadfile('" + baseUrl + "/game/gameserver.ashx')(0, 53640)");
        break;
    case TestLaunch::StartPlayer:
        arguments.push_back("loadfile('" + baseUrl + "/game/join.ashx?UserID=0&serverPort=53640')()");
        break;
    }
    return arguments;
}

void launchTest(TestLaunch launch, CWorkspace& workspace, const std::string& baseUrl, const ProcessStarter& starter) {
    std::string copy;
    if (launch != TestLaunch::StartPlayer) {
        std::string folder = FileSystem::getUserDirectory(true, "Test");
        if (folder.empty())
            throw std::runtime_error("Failed to copy document");
        if (folder.back() != '/')
            folder += '/';
        copy = folder + (launch == TestLaunch::PlaySolo ? "Visit" : "Server") + ".vntl";
        if (workspace.SaveToFile(copy) != CWorkspace::S_OK)
            throw std::runtime_error("Failed to copy document");
    }
    const std::string program = programPath();
    std::vector<std::string> arguments{program};
    const std::vector<std::string> rest = testArguments(launch, copy, baseUrl);
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    // The test process runs in the user's home, the shared documents
    // folder of this system.
    const char* home = std::getenv("HOME");
    if (program.empty() || !starter(arguments, home ? home : ""))
        throw std::runtime_error("Unable to start the test process");
}

}  // namespace VNT
