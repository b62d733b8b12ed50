#include "platform/win/CRuntime.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

namespace win {

namespace {
thread_local std::uint32_t holdrand = 1;
std::atomic<_purecall_handler> purecallHandler{nullptr};
}  // namespace

_purecall_handler _set_purecall_handler(_purecall_handler handler) { return purecallHandler.exchange(handler); }

_purecall_handler _get_purecall_handler() { return purecallHandler.load(); }

int crt_rand() {
    holdrand = holdrand * 214013u + 2531011u;
    return static_cast<int>((holdrand >> 16) & 0x7fffu);
}

void crt_srand(unsigned int seed) { holdrand = seed; }

int GetLastError() { return errno; }

void SetLastError(int code) { errno = code; }

bool systemErrorText(int code, std::string& text) {
    const char* description = strerrordesc_np(code);
    if (description == nullptr)
        return false;
    text = description;
    return true;
}

void _purecall() {
    if (_purecall_handler handler = _get_purecall_handler())
        handler();
    std::fputs("pure virtual method called\n", stderr);
    std::terminate();
}

}  // namespace win

// The C++ runtime calls this from the vtable slot of every pure virtual
// function; defined here, it reaches the installed handler first.
extern "C" void __cxa_pure_virtual() { win::_purecall(); }
