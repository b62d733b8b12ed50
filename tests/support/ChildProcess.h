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
                 const std::string& out, const std::string& err) {
        // Everything the child needs is made before the fork: the child of
        // a process with other threads (the session bus connection's, a
        // test's server) runs only async-signal-safe calls, since a lock
        // another thread held at the fork stays held in the child forever.
        std::vector<std::string> variables;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!environment.count(entry.substr(0, entry.find('='))))
                variables.push_back(entry);
        }
        for (const auto& e : environment)
            if (!e.second.empty())
                variables.push_back(e.first + "=" + e.second);
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> words(arguments);
        std::vector<char*> argv;
        for (std::string& a : words)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Close-on-exec: the program gets them only as its output and error.
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int r = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid = fork();
        if (pid == 0) {
            dup2(o, 1);
            dup2(r, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (o >= 0)
            close(o);
        if (r >= 0)
            close(r);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid > 0 && !finished) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    void signal(int number) {
        if (pid > 0 && !finished)
            kill(pid, number);
    }
    // The exit status (128 + the signal for a killed program), or -1 when
    // it still runs after the bound, stretched (only a hang reaches it).
    // Once it has ended, every later wait answers the same status.
    int wait(std::chrono::seconds bound) {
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
    void terminate() {
        signal(SIGTERM);
        wait(std::chrono::seconds(60));
    }

private:
    pid_t pid = -1;
    bool finished = false;
    int status = -1;
};

// The environment of the studio program in a test: its home, configuration
// (where the registry lives), data and cache folders under `home`, the
// session's accessibility bus and sound as the machine has them (as a
// user's desktop has them), and the leak checker off (its tracer
// sometimes crashes at the exit of this many-threaded program on a busy X
// display; the headless tests still check for leaks). Fresh blocks are not
// filled with a pattern and freed ones wait in a 64 MB quarantine (not
// 256): each start of the studio cost about a sixth less CPU and a third
// less memory, while overflows and recent uses after free are still
// caught. The registry lets the program trust the loopback address the
// tests serve pages from.
inline std::map<std::string, std::string> studioProgramEnvironment(const std::string& home) {
    std::filesystem::create_directories(home + "/config/Vantor");
    std::ofstream(home + "/config/Vantor/registry.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n"
           "\"SkipTrustCheck\"=dword:00000001\n";
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_DATA_HOME", home + "/data"},
            {"XDG_CACHE_HOME", home + "/cache"},
            {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:allocator_may_return_null=1:max_malloc_fill_size=0:"
                             "quarantine_size_mb=64"}};
}

// The pause after a poll that took `took`: a poll asks the program for a
// description (its windows, a pane's rows) that costs it work to answer,
// so the pause is twice the poll's own time (100 ms at least). Polling
// then takes at most a third of a core from the program it waits for,
// however slow the machine, instead of asking back to back.
inline std::chrono::steady_clock::duration pollPause(std::chrono::steady_clock::duration took) {
    return std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(100), 2 * took);
}

// Polls `done` until it holds or `seconds` pass (a bound only a hang
// reaches); answers whether it holds.
inline bool waitUntil(const std::function<bool()>& done, int seconds = 60) {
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

// The name `vntui key` takes for the key that types the character.
inline std::string vntuiKeyName(char c) {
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
