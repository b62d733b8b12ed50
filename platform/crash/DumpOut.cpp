/*
 * Formats text and numbers byte by byte into a 1024-byte buffer, which goes to the descriptor when
 * it is full, on flush and at destruction. The register and backtrace writers are built on it. The
 * first failed write clears ok, after which further output is dropped and good() answers false.
 */
#include "platform/crash/DumpOut.h"

#include <execinfo.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>

namespace crash {

DumpOut& DumpOut::text(const char* s) {
    while (*s)
        byte(*s++);
    return *this;
}

DumpOut& DumpOut::hex(std::uint64_t v, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    // The highest digit comes first: 0x1f2 with 4 digits is shifted by 12, 8, 4 and 0 and gives
    // 01f2. Bits above the requested digits are left out.
    for (int i = digits - 1; i >= 0; --i)
        byte(kDigits[(v >> (4 * i)) & 0xf]);
    return *this;
}

DumpOut& DumpOut::dec(long long v) {
    char digits[24];
    int n = 0;
    // Negating as unsigned also works for the most negative value, where -v would overflow.
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // Digits come lowest first, so 120 is stored as 0, 2, 1 and written from the end; the do loop
    // gives zero its one digit.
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

void DumpOut::raw(const char* data, std::size_t n) {
    // Buffered bytes must leave first, because the data bypasses the buffer.
    flush();
    writeAll(data, n);
}

void DumpOut::flush() {
    if (used)
        writeAll(buffer, used);
    used = 0;
}

void DumpOut::byte(char c) {
    if (used == sizeof buffer)
        flush();
    buffer[used++] = c;
}

void DumpOut::writeAll(const char* data, std::size_t n) {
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

void writeRegisters(DumpOut& out, const void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc) {
        out.text("registers none\n");
        return;
    }
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } kRegisters[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP},   {"rax", REG_RAX}, {"rbx", REG_RBX},
                      {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},   {"rdi", REG_RDI}, {"r8", REG_R8},
                      {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11},   {"r12", REG_R12}, {"r13", REG_R13},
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

void writeBacktrace(DumpOut& out) {
    out.text("backtrace\n");
    // backtrace_symbols_fd writes straight to the descriptor, so without this flush the frames
    // would land ahead of the buffered heading.
    out.flush();
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, out.descriptor());
}

void warmBacktrace() {
    void* frames[4];
    ::backtrace(frames, 4);
}

}  // namespace crash
