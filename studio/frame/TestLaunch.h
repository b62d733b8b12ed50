// Play Solo, Start Server and Start Player: the place is saved to a test
// copy and the program itself is started again with that copy and a
// "-script" chunk that loads the web service's visit, server or join
// script, or, without a base URL, the same script shipped with the program. Each argument is passed whole, so paths
// with blanks need no quoting or short names.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace VNT {

class CWorkspace;

enum class TestLaunch { PlaySolo, StartServer, StartPlayer };

// Starts a program with the arguments (the first is the program) in the
// folder; false when it could not be started.
using ProcessStarter = std::function<bool(const std::vector<std::string>& arguments, const std::string& folder)>;

// The starter used by launchTest: a new process of the arguments.
bool startProcess(const std::vector<std::string>& arguments, const std::string& folder);

// The arguments after the program: the saved copy (when the launch has
// one), then "-script" and the chunk for the base URL (the shipped scripts
// when it is empty).
std::vector<std::string> testArguments(TestLaunch launch, const std::string& copy, const std::string& baseUrl);

// Saves the test copy ("Visit" or "Server" in the per-user "Test" folder;
// none for Start Player) and starts the program. Throws std::runtime_error
// ("Failed to copy document", "Unable to start the test process").
void launchTest(TestLaunch launch, CWorkspace& workspace, const std::string& baseUrl,
                const ProcessStarter& starter = startProcess);

}  // namespace VNT
