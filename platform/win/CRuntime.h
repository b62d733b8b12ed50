// Behaviour of the Windows C runtime that engine formulas rely on and that
// glibc does not share.
#pragma once

#include <string>

namespace win {

// Largest value crt_rand() returns.
constexpr int CRT_RAND_MAX = 32767;

// The runtime's rand(): a linear congruential sequence kept per thread,
// seeded with 1 until crt_srand() is called on that thread.
// Returns 0..32767.
int crt_rand();
void crt_srand(unsigned int seed);

// The calling thread's last system error code: errno, which failing system
// and runtime calls set on this platform.
int GetLastError();
void SetLastError(int code);

// The system's message text for an error code; false when the system has
// no text for the code.
bool systemErrorText(int code, std::string& text);

// The handler the runtime calls when a pure virtual function is called (an
// object used while it is being constructed or destroyed). Without one the
// runtime reports the call on standard error and ends the process; a
// handler that returns ends it the same way. Returns the previous handler.
using _purecall_handler = void (*)();
_purecall_handler _set_purecall_handler(_purecall_handler handler);
_purecall_handler _get_purecall_handler();

// What the runtime does on a pure virtual call: the installed handler, then
// the report on standard error and the end of the process. The runtime's
// own hook calls it; callers may too, to raise the same failure by design.
[[noreturn]] void _purecall();

}  // namespace win
