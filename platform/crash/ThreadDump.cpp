#include "platform/crash/ThreadDump.h"

#include "platform/crash/DumpOut.h"
#include "platform/crash/ThreadList.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace crash {

namespace {

// How long a thread may take to start its answer, how long to finish it
// once started, and how long all the other threads may take together.
constexpr long long kTakeWaitMs = 250;
constexpr long long kFinishWaitMs = 2000;
constexpr long long kAllThreadsMs = 8000;

// The request in one word, so a thread reads whom it is for and where to
// write in the same load that it claims it with:
//   bits 32..63 the asked thread's id, bits 8..31 the pipe's write end,
//   bits 0..7 the phase.
enum Phase : std::uint64_t { kIdle = 0, kAsked = 1, kTaken = 2, kDone = 3, kAbandoned = 4 };
std::atomic<std::uint64_t> request{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the request word must be usable in a signal handler");

std::uint64_t makeRequest(long tid, int fd, Phase phase) {
    return (static_cast<std::uint64_t>(tid) << 32) | (static_cast<std::uint64_t>(fd) << 8) | phase;
}
long tidOf(std::uint64_t r) { return static_cast<long>(r >> 32); }
int fdOf(std::uint64_t r) { return static_cast<int>((r >> 8) & 0xffffff); }
Phase phaseOf(std::uint64_t r) { return static_cast<Phase>(r & 0xff); }
std::uint64_t withPhase(std::uint64_t r, Phase phase) { return (r & ~std::uint64_t{0xff}) | phase; }

int signalNumber = 0;
bool responderSet = false;
struct sigaction previousAction;

long currentThread() { return ::syscall(SYS_gettid); }

long long nowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The answer: this thread's registers at the interrupted point and its
// backtrace, written to the pipe named in the request, if the request is
// for this thread and still open.
void respond(int, siginfo_t*, void* context) {
    const int savedErrno = errno;
    std::uint64_t asked = request.load(std::memory_order_acquire);
    if (tidOf(asked) == currentThread() && phaseOf(asked) == kAsked &&
        request.compare_exchange_strong(asked, withPhase(asked, kTaken), std::memory_order_acq_rel)) {
        {
            DumpOut out(fdOf(asked));
            writeRegisters(out, context);
            writeBacktrace(out);
        }
        std::uint64_t taken = withPhase(asked, kTaken);
        request.compare_exchange_strong(taken, withPhase(asked, kDone), std::memory_order_acq_rel);
    }
    errno = savedErrno;
}

bool isResponder(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == respond;
}

bool setResponderAction() {
    struct sigaction action {};
    action.sa_sigaction = respond;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

// Copies what is in the pipe into the dump; false once the pipe is empty.
bool drain(DumpOut& out, int readEnd) {
    char chunk[4096];
    const ssize_t n = ::read(readEnd, chunk, sizeof chunk);
    if (n > 0) {
        out.raw(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && errno == EINTR;
}

// Waits for the pipe to have data, at most `ms` milliseconds.
void waitForData(int readEnd, long long ms) {
    pollfd p{};
    p.fd = readEnd;
    p.events = POLLIN;
    ::poll(&p, 1, static_cast<int>(ms < 0 ? 0 : ms));
}

// Asks thread `tid` for its section and copies it into the dump.
void askThread(DumpOut& out, long tid) {
    // Threads that block every signal (as some libraries' workers do) are
    // passed over without a wait.
    if (threadBlocksSignal(tid, signalNumber)) {
        out.text("thread ").dec(tid).text(" not answering\n");
        return;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        out.text("thread ").dec(tid).text(" not asked\n");
        return;
    }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    const std::uint64_t asked = makeRequest(tid, ends[1], kAsked);
    request.store(asked, std::memory_order_release);
    bool keepPipe = false;
    if (::syscall(SYS_tgkill, ::getpid(), tid, signalNumber) != 0) {
        request.store(kIdle, std::memory_order_release);
        out.text("thread ").dec(tid).text(" gone\n");
    } else {
        const long long takeBy = nowMs() + kTakeWaitMs;
        while (phaseOf(request.load(std::memory_order_acquire)) == kAsked && nowMs() < takeBy)
            waitForData(ends[0], 5);
        std::uint64_t expected = asked;
        if (request.compare_exchange_strong(expected, withPhase(asked, kAbandoned), std::memory_order_acq_rel)) {
            // Never taken: the request is withdrawn, so the thread will not
            // write even if the signal reaches it later.
            out.text("thread ").dec(tid).text(" not answering\n");
        } else {
            out.text("thread ").dec(tid).text("\n");
            out.flush();
            const long long finishBy = nowMs() + kFinishWaitMs;
            bool done = false;
            while (!done && nowMs() < finishBy) {
                done = phaseOf(request.load(std::memory_order_acquire)) == kDone;
                while (drain(out, ends[0])) {
                }
                if (!done)
                    waitForData(ends[0], 5);
            }
            if (!done) {
                // Still writing: both ends stay open, so it never writes
                // into a descriptor a later request reuses, nor into a pipe
                // without a reader (SIGPIPE would end the process with the
                // wrong signal).
                keepPipe = true;
                out.text("thread ").dec(tid).text(" not finished\n");
            }
        }
        request.store(kIdle, std::memory_order_release);
    }
    if (!keepPipe) {
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

}  // namespace

int threadDumpSignal() {
    if (!signalNumber)
        signalNumber = SIGRTMAX - 4;
    return signalNumber;
}

bool setThreadResponder() {
    threadDumpSignal();
    if (!responderSet && ::sigaction(signalNumber, nullptr, &previousAction) != 0)
        return false;
    if (!setResponderAction())
        return false;
    responderSet = true;
    return true;
}

bool isThreadResponderSet() {
    struct sigaction current {};
    return responderSet && ::sigaction(signalNumber, nullptr, &current) == 0 && isResponder(current);
}

bool resetThreadResponder() {
    if (!responderSet)
        return false;
    return isThreadResponderSet() || setResponderAction();
}

void removeThreadResponder() {
    if (!responderSet)
        return;
    ::sigaction(signalNumber, &previousAction, nullptr);
    responderSet = false;
}

void dumpOtherThreads(DumpOut& out, long self) {
    if (!responderSet)
        return;
    struct Walk {
        DumpOut* out;
        long self;
        long long allBy;
    } walk{&out, self, nowMs() + kAllThreadsMs};
    forEachThread(
        [](long tid, void* data) {
            auto& w = *static_cast<Walk*>(data);
            if (tid == w.self)
                return;
            if (nowMs() < w.allBy)
                askThread(*w.out, tid);
            else
                w.out->text("thread ").dec(tid).text(" not asked\n");
        },
        &walk);
}

}  // namespace crash
