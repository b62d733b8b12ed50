/*
 * Checks that a worker thread holding a ThreadSignalStack can overflow its stack and still leave a
 * crash dump, while one without it dies with none. The overflow happens in a forked child, which
 * installs the handler and starts a worker with a small stack; the worker sends its id through a
 * pipe, and the parent looks for that id in the dump. A second test checks that the alternate
 * stack is in force during the object's lifetime and that the previous one returns afterwards.
 */
#include "platform/crash/ThreadSignalStack.h"

#include "platform/crash/CrashHandler.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

namespace {

// Volatile, so the compiler must read it at each call and cannot conclude that the recursion has
// no end.
volatile int keepGoing = 1;

// Recurses until the thread's stack runs out.
int recurse(int depth) {
    // At least 512 bytes a frame: a 256 KiB stack is used up within 512 calls.
    volatile char pad[512];
    pad[0] = char(depth);
    if (!keepGoing)
        return pad[0];
    // Reading pad after the call returns keeps this from becoming a tail call, which would reuse
    // one frame and never overflow.
    return recurse(depth + 1) + pad[0];
}

struct OverflowThread {
    bool withStack;
    int tidOut;
};

void* overflow(void* data) {
    const auto* thread = static_cast<OverflowThread*>(data);
    // As a thread of a build without a sanitizer, which gives none: no
    // alternate stack to begin with.
    stack_t none{};
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
    std::optional<crash::ThreadSignalStack> stack;
    if (thread->withStack)
        stack.emplace();
    // The id has to go out before the recursion, since the thread does not come back from it.
    const long tid = syscall(SYS_gettid);
    if (write(thread->tidOut, &tid, sizeof tid) != sizeof tid)
        _exit(5);
    recurse(0);
    return nullptr;
}

TEST(ThreadSignalStack, AStackOverflowOnAWorkerThreadLeavesADumpOfThatThread) {
    const struct {
        bool withStack;
        bool dump;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withStack ? "with its own stack" : "without");
        testing_support::TempFolder folder;
        const std::string path = folder.path + "/overflow.dmp";
        int tids[2];
        ASSERT_EQ(pipe(tids), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(tids[0]);
            // Failures of the setup leave by an exit code, so the parent's WIFSIGNALED check tells
            // them from the crash.
            if (!crash::install(path.c_str()))
                _exit(3);
            OverflowThread thread{c.withStack, tids[1]};
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, 256 * 1024);
            pthread_t worker;
            if (pthread_create(&worker, &attributes, overflow, &thread) != 0)
                _exit(4);
            pthread_join(worker, nullptr);
            _exit(0);
        }
        // With the parent's write end closed, a child that dies before writing gives end of file
        // here instead of a read that waits forever.
        close(tids[1]);
        long tid = 0;
        const bool told = read(tids[0], &tid, sizeof tid) == sizeof tid;
        close(tids[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(told);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        const std::string dump = testing_support::readBytes(path);
        if (!c.dump) {
            EXPECT_EQ(dump, "") << "a thread without an alternate stack dies before the handler runs";
            continue;
        }
        // The crashing thread is the one the header names.
        EXPECT_EQ(dump.rfind("VANTOR CRASH DUMP 1\nsignal 11 ", 0), 0u) << dump.substr(0, 200);
        // The inner find gives the end of the first line, the outer one the end of the second; the
        // newline is kept so that thread 12 does not match thread 123.
        const std::string header = dump.substr(0, dump.find('\n', dump.find('\n') + 1) + 1);
        EXPECT_NE(header.find(" thread " + std::to_string(tid) + "\n"), std::string::npos) << header;
        EXPECT_NE(dump.find("\nbacktrace\n"), std::string::npos);
        EXPECT_EQ(dump.substr(dump.size() - 4), "end\n");
    }
}

TEST(ThreadSignalStack, IsTheThreadsWhileItLivesAndGivesBackThePreviousOne) {
    std::thread([] {
        stack_t before{};
        ASSERT_EQ(sigaltstack(nullptr, &before), 0);
        EXPECT_FALSE(crash::ThreadSignalStack::coversCallingThread());
        {
            const crash::ThreadSignalStack stack;
            ASSERT_TRUE(stack.active());
            EXPECT_TRUE(crash::ThreadSignalStack::coversCallingThread());
            stack_t now{};
            ASSERT_EQ(sigaltstack(nullptr, &now), 0);
            EXPECT_EQ(now.ss_size, crash::ThreadSignalStack::kSize);
        }
        EXPECT_FALSE(crash::ThreadSignalStack::coversCallingThread());
        stack_t after{};
        ASSERT_EQ(sigaltstack(nullptr, &after), 0);
        EXPECT_EQ(after.ss_sp, before.ss_sp);
        EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
    }).join();
}

}  // namespace
