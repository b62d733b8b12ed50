// Behaviour of the Windows C runtime that engine formulas rely on and that
// glibc does not share.
#pragma once

namespace win {

// Largest value crt_rand() returns.
constexpr int CRT_RAND_MAX = 32767;

// The runtime's rand(): a linear congruential sequence kept per thread,
// seeded with 1 until crt_srand() is called on that thread.
// Returns 0..32767.
int crt_rand();
void crt_srand(unsigned int seed);

}  // namespace win
