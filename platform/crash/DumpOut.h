// Writing a crash dump's text from a signal handler: a fixed buffer in
// front of write(2), and the register and backtrace items every thread's
// part of the dump has. Nothing here allocates or takes a lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

// Buffered writes to a descriptor with nothing but write(2).
class DumpOut {
public:
    explicit DumpOut(int fd) : fd(fd) {}
    ~DumpOut() { flush(); }
    DumpOut(const DumpOut&) = delete;
    DumpOut& operator=(const DumpOut&) = delete;

    DumpOut& text(const char* s);
    DumpOut& hex(std::uint64_t v, int digits);
    DumpOut& dec(long long v);
    // Writes `n` bytes as they are, after what is buffered.
    void raw(const char* data, std::size_t n);
    void flush();
    bool good() const { return ok; }
    int descriptor() const { return fd; }

private:
    void byte(char c);
    void writeAll(const char* data, std::size_t n);

    int fd;
    char buffer[1024];
    std::size_t used = 0;
    bool ok = true;
};

// "registers" and one "<name> 0x<16 digits>" line per register of the
// signal context `context` (a ucontext_t); "registers none" without one or
// on an architecture the dump does not know.
void writeRegisters(DumpOut& out, const void* context);
// "backtrace" and the calling thread's return addresses, innermost first,
// one line each as the C library prints them.
void writeBacktrace(DumpOut& out);
// Loads what the backtrace needs, so later backtraces in a handler
// allocate nothing.
void warmBacktrace();

}  // namespace crash
