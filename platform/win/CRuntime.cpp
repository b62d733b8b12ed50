#include "platform/win/CRuntime.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace win {

namespace {
thread_local std::uint32_t holdrand = 1;
}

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

}  // namespace win
