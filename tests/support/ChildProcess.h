// A child program for the tests that drive the studio from outside: its
// own environment (an empty value takes a variable away, as for a program
// without a display) and its standard output and error in two files. It
// is killed if still running when the object goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Every bound below stands for a hang, never for a speed: the X11 cases run
// side by side, on machines loaded by other work too, where a step takes
// several times its time alone. Each bound a case gives is stretched by
// this factor, so only a hang reaches it.
constexpr int kHangBoundFactor = 4;

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                 const std::string& out, const std::string& err)
    {
        pid = fork();
        if (pid != 0)
            return;
        for (const auto& e : environment)
            if (e.second.empty())
                unsetenv(e.first.c_str());
            else
                setenv(e.first.c_str(), e.second.c_str(), 1);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int r = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(r, 2);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        if (pid > 0 && !finished) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    void signal(int number)
    {
        if (pid > 0 && !finished)
            kill(pid, number);
    }
    // The exit status (128 + the signal for a killed program), or -1 when
    // it still runs after the bound, stretched (only a hang reaches it).
    // Once it has ended, every later wait answers the same status.
    int wait(std::chrono::seconds bound)
    {
        if (finished)
            return status;
        const auto end = std::chrono::steady_clock::now() + bound * kHangBoundFactor;
        while (std::chrono::steady_clock::now() < end) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                finished = true;
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // SIGTERM, then the wait.
    void terminate()
    {
        signal(SIGTERM);
        wait(std::chrono::seconds(60));
    }

private:
    pid_t pid = -1;
    bool finished = false;
    int status = -1;
};

// The environment of the studio program in a test: its home, configuration
// (where the registry lives), data and cache folders under `home`, no
// accessibility bridge, silent sound, and the leak checker off (its tracer
// sometimes crashes at the exit of this many-threaded program on a busy X
// display; the headless tests still check for leaks). The registry lets
// the program trust the loopback address the tests serve pages from.
inline std::map<std::string, std::string> studioProgramEnvironment(const std::string& home)
{
    std::filesystem::create_directories(home + "/config/Vantor");
    std::ofstream(home + "/config/Vantor/registry.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n"
           "\"SkipTrustCheck\"=dword:00000001\n";
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_DATA_HOME", home + "/data"},
            {"XDG_CACHE_HOME", home + "/cache"},
            {"NO_AT_BRIDGE", "1"},
            {"ALSOFT_DRIVERS", "null"},
            {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:allocator_may_return_null=1"}};
}

// The pause after a poll that took `took`: a poll usually starts vntui, a
// sanitized program whose start costs a good part of a second of CPU, so
// the pause is twice the poll's own time (100 ms at least). Polling then
// takes at most a third of a core from the program it waits for, however
// slow the machine, instead of running vntui back to back.
inline std::chrono::steady_clock::duration pollPause(std::chrono::steady_clock::duration took)
{
    return std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(100), 2 * took);
}

// Polls `done` until it holds or `seconds` pass (a bound only a hang
// reaches); answers whether it holds.
inline bool waitUntil(const std::function<bool()>& done, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds) * kHangBoundFactor;
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        if (done())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        std::this_thread::sleep_for(pollPause(now - start));
    }
}

// The environment of vntui as these cases run it: hundreds of times each,
// mostly to poll. Its leak check at exit would cost a quarter of each run;
// vntui's own cases (vntui.Hello and the windowed host runs) still check it
// for leaks, and these cases check the studio, not their probe.
inline std::map<std::string, std::string> vntuiProbeEnvironment()
{
    return {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:allocator_may_return_null=1"}};
}

// Runs vntui (`program`) with the arguments, its output kept in `folder`;
// answers what it printed.
inline std::string runVntui(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ChildProcess run(all, vntuiProbeEnvironment(), folder + "/vntui-out.txt", folder + "/vntui-err.txt");
    run.wait(std::chrono::seconds(60));
    std::ifstream in(folder + "/vntui-out.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The name `vntui key` takes for the key that types the character.
inline std::string vntuiKeyName(char c)
{
    switch (c) {
    case '/': return "slash";
    case '.': return "period";
    case ':': return "shift+semicolon";
    case '-': return "minus";
    case '_': return "shift+minus";
    default: break;
    }
    if (std::isupper(static_cast<unsigned char>(c)))
        return std::string("shift+") + static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::string(1, c);
}

}  // namespace testing_support
