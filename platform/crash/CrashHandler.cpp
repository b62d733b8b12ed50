#include "platform/crash/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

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
volatile sig_atomic_t handling = 0;
// The alternate stack: static, so installing allocates nothing either.
alignas(16) char alternateStack[256 * 1024];

// Buffered writes to a descriptor with nothing but write(2).
class Out {
public:
    explicit Out(int fd) : fd(fd) {}
    ~Out() { flush(); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    Out& text(const char* s) {
        while (*s)
            byte(*s++);
        return *this;
    }
    Out& hex(std::uint64_t v, int digits) {
        static const char kDigits[] = "0123456789abcdef";
        for (int i = digits - 1; i >= 0; --i)
            byte(kDigits[(v >> (4 * i)) & 0xf]);
        return *this;
    }
    Out& dec(long long v) {
        char digits[24];
        int n = 0;
        unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0)
            byte('-');
        while (n)
            byte(digits[--n]);
        return *this;
    }
    void raw(const char* data, std::size_t n) {
        flush();
        writeAll(data, n);
    }
    void flush() {
        if (used)
            writeAll(buffer, used);
        used = 0;
    }
    bool good() const { return ok; }

private:
    void byte(char c) {
        if (used == sizeof buffer)
            flush();
        buffer[used++] = c;
    }
    void writeAll(const char* data, std::size_t n) {
        while (n && ok) {
            const ssize_t w = ::write(fd, data, n);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                return;
            }
            data += w;
            n -= static_cast<std::size_t>(w);
        }
    }

    int fd;
    char buffer[1024];
    std::size_t used = 0;
    bool ok = true;
};

void registers(Out& out, const void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc) {
        out.text("registers none\n");
        return;
    }
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } kRegisters[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
                      {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
                      {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
                      {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
    out.text("registers\n");
    for (const auto& r : kRegisters)
        out.text(r.name).text(" 0x").hex(static_cast<std::uint64_t>(uc->uc_mcontext.gregs[r.index]), 16).text("\n");
#elif defined(__aarch64__)
    out.text("registers\n");
    for (int i = 0; i < 31; ++i)
        out.text("x").dec(i).text(" 0x").hex(uc->uc_mcontext.regs[i], 16).text("\n");
    out.text("sp 0x").hex(uc->uc_mcontext.sp, 16).text("\n");
    out.text("pc 0x").hex(uc->uc_mcontext.pc, 16).text("\n");
    out.text("pstate 0x").hex(uc->uc_mcontext.pstate, 16).text("\n");
#else
    out.text("registers none\n");
#endif
}

void threads(Out& out) {
    out.text("threads");
    const int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char entries[4096];
        for (;;) {
            const long n = ::syscall(SYS_getdents64, dir, entries, sizeof entries);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                // linux_dirent64: inode (8), offset (8), record length (2),
                // type (1), then the zero-terminated name.
                unsigned short length;
                std::memcpy(&length, entries + at + 16, sizeof length);
                const char* name = entries + at + 19;
                if (name[0] >= '0' && name[0] <= '9')
                    out.text(" ").text(name);
                if (length == 0)
                    break;
                at += length;
            }
        }
        ::close(dir);
    }
    out.text("\n");
}

void maps(Out& out) {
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

bool dumpTo(int fd, int signal, const siginfo_t* info, const void* context) {
    Out out(fd);
    out.text("VANTOR CRASH DUMP 1\n");
    out.text("signal ").dec(signal).text(" code ").dec(info ? info->si_code : 0).text(" address 0x");
    out.hex(reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), 16);
    out.text(" pid ").dec(::getpid()).text(" thread ").dec(::syscall(SYS_gettid)).text("\n");
    registers(out, context);
    out.text("backtrace\n");
    out.flush();
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    threads(out);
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
    if (!handling) {
        handling = 1;
        makeFolders();
        // Truncated on open: an older, longer dump of the same name leaves
        // no tail behind. Only the owner may read it.
        const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dumpTo(fd, signal, info, context);
            ::close(fd);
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
    // The first backtrace loads what it needs; later ones in the handler
    // then allocate nothing.
    void* warm[4];
    ::backtrace(warm, 4);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    if (::sigaltstack(&stack, nullptr) != 0)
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
    if (!installed)
        return false;
    for (int i = 0; i < kSignalCount; ++i)
        if (!isHandler(i))
            return false;
    return true;
}

bool reinstall() {
    if (!installed)
        return false;
    bool ok = true;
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
    installed = false;
}

bool writeDump(int fd) {
    ucontext_t context;
    const bool have = ::getcontext(&context) == 0;
    return dumpTo(fd, 0, nullptr, have ? &context : nullptr);
}

}  // namespace crash
