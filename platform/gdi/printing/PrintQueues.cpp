// The system's print queues: asked of the print server with `lpstat -e`,
// fed with `lp`. Both run without a shell, with their output bounded and a
// time limit, so a server that does not answer costs a few seconds at most.
#include "platform/gdi/printing/PrintQueues.h"

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace win {

namespace {

constexpr std::size_t kQueueLimit = 256;      // queues listed at most
constexpr std::size_t kQueueNameLimit = 127;  // longer names are skipped
constexpr std::size_t kOutputLimit = 64 * 1024;

// Runs a program found on PATH, gathering at most kOutputLimit bytes of
// its standard output; false when it cannot start, exceeds the time limit
// (it is killed) or exits with a failure.
bool pqRun(const std::vector<std::string>& args, int seconds, std::string* output, int* error) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *error = errno;
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The program starts as from a shell, with no signal blocked (the
    // close signals are blocked in every thread of this process).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        *error = spawned;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (output && output->size() < kOutputLimit)
            output->append(buffer, std::min<std::size_t>(std::size_t(n), kOutputLimit - output->size()));
    }
    close(pipeFds[0]);
    if (timedOut)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        *error = ETIMEDOUT;
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = EIO;
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> PrintQueues() {
    // Asked again at most every ten seconds (dialogs and DCs ask often), or
    // when PATH changed.
    static std::mutex mutex;
    static std::vector<std::string> cached;
    static std::chrono::steady_clock::time_point asked;
    static std::string askedPath;
    static bool valid = false;
    std::lock_guard<std::mutex> lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    const char* path = std::getenv("PATH");
    const std::string currentPath = path ? path : "";
    if (valid && now - asked < std::chrono::seconds(10) && currentPath == askedPath)
        return cached;
    std::string out;
    int error = 0;
    cached.clear();
    if (pqRun({"lpstat", "-e"}, 3, &out, &error)) {
        std::size_t start = 0;
        while (start < out.size() && cached.size() < kQueueLimit) {
            std::size_t end = out.find('\n', start);
            if (end == std::string::npos)
                end = out.size();
            const std::string name = out.substr(start, end - start);
            bool plain = !name.empty() && name.size() <= kQueueNameLimit;
            for (char c : name)
                plain = plain && (unsigned char)c > 0x20 && c != '/';
            if (plain)
                cached.push_back(name);
            start = end + 1;
        }
    }
    asked = now;
    askedPath = currentPath;
    valid = true;
    return cached;
}

bool SendToQueue(const std::string& queue, const std::string& pdf, const std::string& title, int copies, int* error) {
    std::vector<std::string> args{"lp", "-d", queue, "-n", std::to_string(copies < 1 ? 1 : copies)};
    if (!title.empty()) {
        args.push_back("-t");
        args.push_back(title);
    }
    args.push_back("--");
    args.push_back(pdf);
    return pqRun(args, 30, nullptr, error);
}

}  // namespace win
