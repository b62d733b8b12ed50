// The commands of vntui, for the program and for tests that drive a
// program started with --diagnostics without starting vntui for each
// command: each command's standard output and error as text and its exit
// status, through the same calls on the session bus.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vntui {

class XTestInput;

struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// A connection to the session bus (the one the environment names when the
// first command that needs it runs), kept for the commands after it and
// opened again once the bus has closed it. Commands may come from several
// threads; they run one at a time.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the command line without the program's name (`windows`,
    // `key ctrl+s`, `--xtest type TEXT`, `--help`, ...), as the program
    // vntui does.
    Outcome run(const std::vector<std::string>& arguments);

private:
    std::mutex mutex;
    void* bus = nullptr;  // GDBusConnection
    // The X connection of --xtest, opened by its first command and kept,
    // with the spare keys it gave characters.
    std::unique_ptr<XTestInput> input;
};

}  // namespace vntui
