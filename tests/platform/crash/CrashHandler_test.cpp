/*
 * Crashes forked children on purpose and checks what the handler leaves behind: the signal that
 * ended the child and the text of its dump file. The parent never installs the handler
 * successfully, so it survives to wait for the child, read the dump and remove the folder.
 * Children report trouble through distinct exit codes, while a proper crash shows up as death by
 * signal. For the multi-threaded case, the child also writes its thread ids to a side file, which
 * lets the parent find each thread's section and compare its backtrace with known functions.
 */
#include "platform/crash/CrashHandler.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// mkdtemp fills in the X's in place, so the pattern is a writable array. The result is empty if no
// folder could be made.
std::string freshFolder() {
    char pattern[] = "/tmp/vantor-crash-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

// Runs `crash` in a child that installed the handler for `path`; the
// child's end status.
int crashChild(const std::string& path, void (*crash)()) {
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit skips the exit handlers and stdio flushing the child inherited from the test
        // process. Code 3 means the install failed and 4 that the crash did not end the child; a
        // failed WIFSIGNALED check prints the raw status, for example 768 for exit code 3.
        if (!crash::install(path.c_str()))
            _exit(3);
        crash();
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(CrashHandler, ASignalLeavesAWholeDumpAndTheProcessDiesOfIt) {
    // Lambdas without captures convert to the plain function pointer that crashChild takes.
    const struct {
        int signal;
        void (*crash)();
    } cases[] = {
        {SIGSEGV, [] { kill(getpid(), SIGSEGV); }},
        {SIGABRT, [] { std::abort(); }},
        {SIGFPE, [] { raise(SIGFPE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const std::string folder = freshFolder();
        // Folders along the path are made by the handler.
        const std::string path = folder + "/logs/deeper/log_1a2b3 0.1.0.0.dmp";
        const int status = crashChild(path, c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        const std::string dump = testing_support::readBytes(path);
        // rfind with position 0 matches at the very start or not at all, so this is a prefix test.
        EXPECT_EQ(dump.rfind("VANTOR CRASH DUMP 1\nsignal " + std::to_string(c.signal) + " ", 0), 0u);
        EXPECT_NE(dump.find("\nbacktrace\n"), std::string::npos);
        EXPECT_NE(dump.find("\nthreads "), std::string::npos);
        EXPECT_NE(dump.find("\nmaps\n"), std::string::npos);
#if defined(__x86_64__)
        EXPECT_NE(dump.find("\nrip 0x"), std::string::npos);
#endif
        // The closing line comes last, so finding it at the very end shows that writing was not
        // cut short.
        EXPECT_EQ(dump.substr(dump.size() - 4), "end\n");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The dump is readable and writable by its owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
}

TEST(CrashHandler, ASecondDumpOfTheSameNameLeavesNoOlderTail) {
    const std::string folder = freshFolder();
    const std::string path = folder + "/same.dmp";
    // Eight MiB of X is meant to exceed the new dump by far, so a file overwritten without being
    // truncated would keep a long run of them. The temporary stream closes at the end of this
    // statement, before the child is forked.
    std::ofstream(path) << std::string(8 << 20, 'X');
    const int status = crashChild(path, [] { kill(getpid(), SIGSEGV); });
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string dump = testing_support::readBytes(path);
    // The search is for 65 X's in a row, since a single one may occur in a genuine dump.
    EXPECT_EQ(dump.find('X' + std::string(64, 'X')), std::string::npos);
    EXPECT_EQ(dump.substr(dump.size() - 4), "end\n");
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Threads parked in known functions, spinning there so the point each is
// interrupted at lies inside its own function.
std::atomic<bool> release{false};
// Zero means not parked yet; the main thread of the child waits for all three to become nonzero
// before it crashes.
std::atomic<long> parkedTid[3];

// C linkage keeps the symbol name equal to its entry in kParkedNames, and noinline keeps the loop
// within a function of its own. The atomic load makes the empty loop one the compiler may not
// assume to end.
extern "C" __attribute__((noinline)) void crashTestParkedFirst() {
    parkedTid[0] = gettid();
    while (!release.load(std::memory_order_relaxed)) {
    }
}
extern "C" __attribute__((noinline)) void crashTestParkedSecond() {
    parkedTid[1] = gettid();
    while (!release.load(std::memory_order_relaxed)) {
    }
}
extern "C" __attribute__((noinline)) void crashTestParkedThird() {
    parkedTid[2] = gettid();
    while (!release.load(std::memory_order_relaxed)) {
    }
}

using Parked = void (*)();
// The functions, their names and parkedTid share one index, so the order must be the same in all
// of them.
const Parked kParked[3] = {crashTestParkedFirst, crashTestParkedSecond, crashTestParkedThird};
const char* const kParkedNames[3] = {"crashTestParkedFirst", "crashTestParkedSecond", "crashTestParkedThird"};

// How the second parked thread meets the request for its stack.
enum class Second {
    answers,
    // The thread masks the handler's reserved signal, so the request cannot interrupt it.
    blocksTheSignal,
    // Suspended in vfork until its child ends: the signal stays pending, so
    // it never answers although it does not block it.
    isSuspended,
};

// Written by the vfork child, which shares its parent's memory, so the waiting main thread sees
// the value. It stays 0 in the other two modes.
std::atomic<pid_t> vforkChild{0};

// In a child: installs the handler, parks three threads, writes the parked
// threads' ids (and the pid of the suspended thread's vfork child, if any)
// to `ids` and raises SIGSEGV in the main thread.
int crashWithParkedThreads(const std::string& path, const std::string& ids, Second second) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!crash::install(path.c_str()))
            _exit(3);
        for (int i = 0; i < 3; ++i)
            parkedTid[i] = 0;
        for (int i = 0; i < 3; ++i)
            std::thread([i, second] {
                // The mask belongs to the calling thread, so it is set here and not in the main
                // thread. It is in place before the parked function publishes the id, so no
                // request can arrive ahead of it.
                if (i == 1 && second == Second::blocksTheSignal) {
                    sigset_t set;
                    sigemptyset(&set);
                    sigaddset(&set, crash::reservedSignal());
                    pthread_sigmask(SIG_BLOCK, &set, nullptr);
                }
                if (i == 1 && second == Second::isSuspended) {
                    // The id is published here because vfork does not return in this thread while
                    // its child lives, so the parked function is not reached to do it.
                    parkedTid[i] = gettid();
                    if (vfork() == 0) {
                        vforkChild = getpid();
                        // The vfork child never leaves this loop, which keeps the thread suspended
                        // until the test kills that child.
                        for (;;)
                            syscall(SYS_pause);
                    }
                }
                kParked[i]();
            }).detach();
        for (int i = 0; i < 3; ++i)
            while (!parkedTid[i])
                std::this_thread::yield();
        // The id was stored before vfork was called, so it does not prove the suspension; the
        // child's own pid does.
        while (second == Second::isSuspended && !vforkChild)
            std::this_thread::yield();
        {
            // The inner scope closes the stream, which puts the ids on disk before the signal ends
            // the process without running destructors.
            std::ofstream out(ids);
            for (int i = 0; i < 3; ++i)
                out << parkedTid[i] << "\n";
            out << vforkChild << "\n";
        }
        raise(SIGSEGV);
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Splits at newlines and drops them; a final newline does not add an empty last line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// One thread's section of a dump: from "thread <tid>" to the next line
// that starts another thread's section or the maps.
struct Section {
    bool found = false;
    std::vector<std::string> body;
    std::string status;  // the line "thread <tid> ..." when there is one
};

// Accepts two forms: a bare "thread 12" followed by the body, or a single line such as "thread 12
// not answering". Comparing the whole line, or the head plus a space, keeps 12 from matching
// thread 123. If neither form occurs, found stays false.
Section sectionOf(const std::vector<std::string>& dump, long tid) {
    Section s;
    const std::string head = "thread " + std::to_string(tid);
    for (std::size_t i = 0; i < dump.size(); ++i) {
        if (dump[i] == head) {
            s.found = true;
            // Continues with the outer index and stops on the line that ends the section, so the
            // check after the loop can see whether that line is a status for the same thread.
            for (++i; i < dump.size() && dump[i].rfind("thread ", 0) != 0 && dump[i] != "maps"; ++i)
                s.body.push_back(dump[i]);
            if (i < dump.size() && dump[i].rfind(head + " ", 0) == 0)
                s.status = dump[i];
            return s;
        }
        // A line for this thread that mentions an address is not its section, so the search goes
        // on past it.
        if (dump[i].rfind(head + " ", 0) == 0 && dump[i].find(" address ") == std::string::npos) {
            s.found = true;
            s.status = dump[i];
            return s;
        }
    }
    return s;
}

// The addresses of a backtrace's lines ("... [0x<address>]").
std::vector<std::uintptr_t> addresses(const std::vector<std::string>& body) {
    std::vector<std::uintptr_t> out;
    bool inBacktrace = false;
    for (const auto& line : body) {
        if (line == "backtrace") {
            inBacktrace = true;
            continue;
        }
        const auto open = line.rfind("[0x");
        if (inBacktrace && open != std::string::npos)
            out.push_back(std::stoull(line.substr(open + 1), nullptr, 16));
    }
    return out;
}

// Whether the backtrace names parked function `index` or holds an address
// inside it: at or after its start and nearer to it than to any other
// parked function that starts before the address.
bool backtraceShowsParked(const std::vector<std::string>& body, int index) {
    for (const auto& line : body)
        if (line.find(kParkedNames[index]) != std::string::npos)
            return true;
    const auto start = reinterpret_cast<std::uintptr_t>(kParked[index]);
    for (const auto address : addresses(body)) {
        // A function's size is unknown here, so 4096 bytes bounds the search. With starts at
        // 0x1000, 0x1040 and 0x1080, the address 0x1050 is in range of the first, but the second
        // starts between them and claims it.
        if (address < start || address >= start + 4096)
            continue;
        bool nearest = true;
        for (int other = 0; other < 3; ++other) {
            const auto otherStart = reinterpret_cast<std::uintptr_t>(kParked[other]);
            if (other != index && otherStart > start && otherStart <= address)
                nearest = false;
        }
        if (nearest)
            return true;
    }
    return false;
}

// Counts lines holding a " 0x" value and leaves out those with "[0x", which are backtrace entries.
// At least 16 are required on the two architectures named; elsewhere the check passes
// unconditionally.
bool hasRegisters(const std::vector<std::string>& body) {
    bool header = false;
    int values = 0;
    for (const auto& line : body) {
        header = header || line == "registers";
        values += line.find(" 0x") != std::string::npos && line.rfind("[0x") == std::string::npos;
    }
#if defined(__x86_64__) || defined(__aarch64__)
    return header && values >= 16;
#else
    return true;
#endif
}

TEST(CrashHandler, TheDumpHoldsEveryThreadsRegistersAndStack) {
    for (const Second second : {Second::answers, Second::blocksTheSignal, Second::isSuspended}) {
        SCOPED_TRACE(static_cast<int>(second));
        const std::string folder = freshFolder();
        const std::string path = folder + "/threads.dmp";
        const int status = crashWithParkedThreads(path, folder + "/ids", second);
        std::vector<long> ids;
        std::istringstream idText(testing_support::readBytes(folder + "/ids"));
        for (long id; idText >> id;)
            ids.push_back(id);
        ASSERT_EQ(ids.size(), 4u);
        // Done ahead of the remaining assertions, so a failure there does not leave the paused
        // process behind. The test for a positive pid matters too: kill with 0 would signal the
        // test's own process group.
        if (ids[3] > 0)
            kill(static_cast<pid_t>(ids[3]), SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        // A silent thread costs a wait, not the dump: it is listed as not
        // answering below, the others with their registers.

        const std::string text = testing_support::readBytes(path);
        const auto dump = lines(text);
        EXPECT_EQ(text.substr(text.size() - 4), "end\n");

        // Four threads listed: the main one (the crashing one) and the three.
        std::string listed;
        for (const auto& line : dump)
            if (line.rfind("threads ", 0) == 0)
                listed = line;
        // Skips the eight characters of "threads " to reach the ids.
        std::istringstream list(listed.substr(8));
        std::vector<long> threads;
        for (long id; list >> id;)
            threads.push_back(id);
        // The vfork child is a separate process, so the count is four in that mode as well.
        EXPECT_EQ(threads.size(), 4u) << listed;

        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(kParkedNames[i]);
            const Section s = sectionOf(dump, ids[i]);
            ASSERT_TRUE(s.found) << text;
            // Only the second thread varies with the mode. When silent it has a status line and no
            // body, and there is nothing further to check for it.
            if (i == 1 && second != Second::answers) {
                EXPECT_EQ(s.status, "thread " + std::to_string(ids[i]) + " not answering");
                EXPECT_TRUE(s.body.empty());
                continue;
            }
            // An empty status means the section was not marked as unanswered.
            EXPECT_EQ(s.status, "");
            EXPECT_TRUE(hasRegisters(s.body)) << text;
            EXPECT_TRUE(backtraceShowsParked(s.body, i)) << text;
        }
        // The maps follow the sections whole.
        EXPECT_NE(text.find("\nmaps\n"), std::string::npos);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
}

TEST(CrashHandler, ASecondCrashWhileTheDumpIsWrittenWaitsForIt) {
    const std::string folder = freshFolder();
    const std::string path = folder + "/twice.dmp";
    const pid_t pid = fork();
    if (pid == 0) {
        if (!crash::install(path.c_str()))
            _exit(3);
        // Static, so the thread's lambda can use them without captures. The path string outlives
        // the thread's use of it because the main thread stays in this block until the process
        // ends.
        static std::atomic<bool> watching{false};
        static const char* dump = nullptr;
        dump = path.c_str();
        // Crashes with another signal as soon as the first crash's dump
        // file exists, while that dump is being written.
        std::thread([] {
            watching = true;
            struct stat info {};
            // Spins without sleeping, to raise the second signal as soon as possible after the
            // file appears.
            while (stat(dump, &info) != 0) {
            }
            raise(SIGBUS);
        }).detach();
        // The first crash waits until the watcher is running; otherwise the dump could be complete
        // before anything looked for it.
        while (!watching)
            std::this_thread::yield();
        raise(SIGSEGV);
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // Death by SIGBUS would mean that the second crash overtook the first.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV) << "the first crash ends the process";
    const std::string text = testing_support::readBytes(path);
    // The header must name the first signal too, so the second crash has not started the file
    // over.
    EXPECT_EQ(text.rfind("VANTOR CRASH DUMP 1\nsignal " + std::to_string(SIGSEGV) + " ", 0), 0u);
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "end\n") << "the dump is whole";
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Runs in a child so that the changed signal dispositions never reach the test process. Exit codes
// 3 to 6 tell which step failed, and 0 means the whole sequence held.
TEST(CrashHandler, AReplacedHandlerIsPutBack) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string folder = freshFolder();
        if (!crash::install((folder + "/x.dmp").c_str()) || !crash::isInstalled())
            _exit(3);
        // Replaces the handler behind its back. isInstalled has to notice this from the actual
        // disposition, since no function of the handler was called.
        signal(SIGSEGV, SIG_IGN);
        if (crash::isInstalled())
            _exit(4);
        if (!crash::reinstall() || !crash::isInstalled())
            _exit(5);
        crash::uninstall();
        if (crash::isInstalled())
            _exit(6);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CrashHandler, PathsLongerThanTheBufferAreRefused) {
    // One character beyond the limit is the shortest path that must be refused. The last
    // expectation also relies on the other tests installing in children, which leaves this process
    // without a handler.
    EXPECT_FALSE(crash::install(std::string(crash::kLongestPath + 1, 'a').c_str()));
    EXPECT_FALSE(crash::install(nullptr));
    EXPECT_FALSE(crash::isInstalled());
}

}  // namespace
