// Thread identities, names and priorities in the shape of the Win32 thread
// functions. Priorities are the Win32 levels, relative to normal.
#pragma once

#include <cstdint>

namespace win {

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The system-wide id of the calling thread; never 0.
std::uint32_t GetCurrentThreadId();

// The calling thread's priority level: the level whose scheduling weight
// is nearest to the thread's own, relative to the process's normal weight.
int GetCurrentThreadPriority();

// Sets the calling thread's priority level. False when the level is not one
// of the constants above or the system refuses (raising a thread above its
// current weight needs a privilege that ordinary processes lack).
bool SetCurrentThreadPriority(int level);

// Gives the calling thread a name that debuggers and system tools show
// (truncated to what the system keeps).
void SetCurrentThreadDescription(const char* name);

}  // namespace win
