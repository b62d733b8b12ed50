#include "platform/win/CRuntime.h"

#include <cstdint>

namespace win {

namespace {
thread_local std::uint32_t holdrand = 1;
}

int crt_rand() {
    holdrand = holdrand * 214013u + 2531011u;
    return static_cast<int>((holdrand >> 16) & 0x7fffu);
}

void crt_srand(unsigned int seed) { holdrand = seed; }

}  // namespace win
