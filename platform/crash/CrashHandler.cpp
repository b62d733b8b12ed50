#include "platform/crash/CrashHandler.h"

#include "platform/crash/DumpOut.h"
#include "platform/crash/ThreadDump.h"
#include "platform/crash/ThreadList.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace crash {

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct sigaction previous[kSignalCount];
bool installed = false;
char dumpPath[kLongestPath + 1];
// The thread writing the dump (0: none). A second thread that crashes
// meanwhile waits for it to end the process instead of ending it early.
std::atomic<long> handlingThread{0};
// How long that second thread waits before it dies of its own signal.
constexpr int kSecondCrashWaitSeconds = 30;
// The alternate stack: static, so installing allocates nothing either.
alignas(16) char alternateStack[256 * 1024];

long currentThread() { return ::syscall(SYS_gettid); }

void threads(DumpOut& out) {
    out.text("threads");
    forEachThread([](long tid, void* data) { static_cast<DumpOut*>(data)->text(" ").dec(tid); }, &out);
    out.text("\n");
}

void maps(DumpOut& out) {
    out.text("maps\n");
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.raw(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
}

// The dump; `others` asks the other threads for their sections.
bool dumpTo(int fd, int signal, const siginfo_t* info, const void* context, bool others) {
    DumpOut out(fd);
    const long self = currentThread();
    out.text("VANTOR CRASH DUMP 1\n");
    out.text("signal ").dec(signal).text(" code ").dec(info ? info->si_code : 0).text(" address 0x");
    out.hex(reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), 16);
    out.text(" pid ").dec(::getpid()).text(" thread ").dec(self).text("\n");
    writeRegisters(out, context);
    writeBacktrace(out);
    threads(out);
    if (others)
        dumpOtherThreads(out, self);
    maps(out);
    out.text("end\n");
    out.flush();
    return out.good();
}

// Makes every folder along the dump path (mkdir of each prefix).
void makeFolders() {
    char path[kLongestPath + 1];
    std::memcpy(path, dumpPath, sizeof path);
    for (char* p = path + 1; *p; ++p)
        if (*p == '/') {
            *p = '\0';
            ::mkdir(path, 0700);
            *p = '/';
        }
}

void handler(int signal, siginfo_t* info, void* context) {
    const long self = currentThread();
    long writer = 0;
    if (handlingThread.compare_exchange_strong(writer, self)) {
        makeFolders();
        // Truncated on open: an older, longer dump of the same name leaves
        // no tail behind. Only the owner may read it.
        const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dumpTo(fd, signal, info, context, true);
            ::close(fd);
        }
    } else if (writer != self) {
        // Another thread is writing the dump (and may ask this one for its
        // section); it ends the process when it is done.
        for (int i = 0; i < kSecondCrashWaitSeconds; ++i) {
            timespec second{1, 0};
            ::nanosleep(&second, nullptr);
        }
    }
    // Die of the signal as the process would have without the handler.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

bool setHandler(int index) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return ::sigaction(kSignals[index], &action, nullptr) == 0;
}

bool isHandler(int index) {
    struct sigaction current {};
    if (::sigaction(kSignals[index], nullptr, &current) != 0)
        return false;
    return (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == handler;
}

}  // namespace

bool install(const char* path) {
    if (!path || std::strlen(path) > kLongestPath)
        return false;
    std::memset(dumpPath, 0, sizeof dumpPath);
    std::memcpy(dumpPath, path, std::strlen(path));
    warmBacktrace();
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    if (::sigaltstack(&stack, nullptr) != 0)
        return false;
    if (!setThreadResponder())
        return false;
    for (int i = 0; i < kSignalCount; ++i) {
        if (!installed && ::sigaction(kSignals[i], nullptr, &previous[i]) != 0)
            return false;
        if (!setHandler(i))
            return false;
    }
    installed = true;
    return true;
}

bool isInstalled() {
    if (!installed || !isThreadResponderSet())
        return false;
    for (int i = 0; i < kSignalCount; ++i)
        if (!isHandler(i))
            return false;
    return true;
}

bool reinstall() {
    if (!installed)
        return false;
    bool ok = resetThreadResponder();
    for (int i = 0; i < kSignalCount; ++i)
        if (!isHandler(i))
            ok = setHandler(i) && ok;
    return ok;
}

void uninstall() {
    if (!installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    removeThreadResponder();
    installed = false;
}

bool writeDump(int fd) {
    ucontext_t context;
    const bool have = ::getcontext(&context) == 0;
    return dumpTo(fd, 0, nullptr, have ? &context : nullptr, false);
}

int reservedSignal() { return threadDumpSignal(); }

}  // namespace crash
