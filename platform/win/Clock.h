// High-resolution counter and wall clock, shaped like the Win32 and C runtime
// calls that timing code expects.
#pragma once

#include <cstdint>

namespace win {

// Monotonic counter in ticks of QueryPerformanceFrequency. Returns false and
// leaves the value alone when the counter cannot be read.
bool QueryPerformanceCounter(std::int64_t* count);

// Ticks per second of QueryPerformanceCounter (0 when there is no counter).
bool QueryPerformanceFrequency(std::int64_t* frequency);

// The wall clock as the runtime's _ftime reports it.
struct WallClockTime {
    std::int64_t time = 0;      // seconds since 1 January 1970, UTC
    std::uint16_t millitm = 0;  // milliseconds within that second
    std::int16_t timezone = 0;  // standard-time offset, minutes west of UTC
    std::int16_t dstflag = 0;   // 1 while daylight-saving time is in force
};

// Reads the wall clock with the local time-zone offset and daylight flag.
void getWallClock(WallClockTime& out);

}  // namespace win
