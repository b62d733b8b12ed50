/*
 * Reads the monotonic clock as a count of nanoseconds with a matching fixed frequency, and the
 * real-time clock as separate UTC, zone and daylight fields.
 */
#include "platform/win/Clock.h"

#include <ctime>

namespace win {

namespace {
constexpr std::int64_t nanosecondsPerSecond = 1000000000;
}

bool QueryPerformanceCounter(std::int64_t* count) {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return false;
    *count = std::int64_t(ts.tv_sec) * nanosecondsPerSecond + ts.tv_nsec;
    return true;
}

bool QueryPerformanceFrequency(std::int64_t* frequency) {
    timespec ts;
    // The resolution is read only to learn whether the clock exists; ticks are nanoseconds
    // whatever it says.
    if (clock_getres(CLOCK_MONOTONIC, &ts) != 0) {
        *frequency = 0;
        return false;
    }
    *frequency = nanosecondsPerSecond;
    return true;
}

void getWallClock(WallClockTime& out) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::time_t seconds = ts.tv_sec;
    std::tm local;
    localtime_r(&seconds, &local);
    // tm_gmtoff already includes the daylight shift; the runtime reports the
    // standard offset and the flag separately.
    const bool daylight = local.tm_isdst > 0;
    // Central European Summer Time has tm_gmtoff 7200: 120 - 60 gives 60, stored as timezone -60
    // with dstflag 1.
    const long eastMinutes = local.tm_gmtoff / 60 - (daylight ? 60 : 0);
    out.time = ts.tv_sec;
    out.millitm = static_cast<std::uint16_t>(ts.tv_nsec / 1000000);
    out.timezone = static_cast<std::int16_t>(-eastMinutes);
    out.dstflag = daylight ? 1 : 0;
}

}  // namespace win
