#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

TEST(Clock, CounterRunsAtItsFrequency) {
    std::int64_t frequency = 0, before = 0, after = 0;
    ASSERT_TRUE(win::QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1000000000);
    const auto outerBefore = std::chrono::steady_clock::now();
    ASSERT_TRUE(win::QueryPerformanceCounter(&before));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(win::QueryPerformanceCounter(&after));
    const auto outer = std::chrono::steady_clock::now() - outerBefore;
    const double seconds = double(after - before) / double(frequency);
    EXPECT_GE(seconds, 0.019);
    // No more than the monotonic clock saw around the two readings.
    EXPECT_LE(seconds, std::chrono::duration<double>(outer).count() + 1e-6);
}

// The offset is the standard-time offset in minutes west of UTC; the flag
// tells whether daylight time is in force, as the runtime's _ftime reports.
TEST(Clock, WallClockReportsZoneOffsetAndDaylightFlag) {
    struct Case {
        const char* tz;
        int timezone;
        int dstflag;
    };
    const Case cases[] = {
        {"UTC0", 0, 0},
        {"XST5", 300, 0},
        {"XST-9:30", -570, 0},
        // Daylight time the whole year: one hour ahead of the standard offset.
        {"XST-3XDT,J1/0,J365/25", -180, 1},
    };
    const char* saved = std::getenv("TZ");
    const std::string savedTz = saved ? saved : "";
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        win::WallClockTime clock;
        // The same clock the wall clock reads: time() reads a coarser one,
        // which may still show the last second when the fine one shows the next.
        const std::time_t earliest = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        win::getWallClock(clock);
        const std::time_t latest = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        EXPECT_EQ(clock.timezone, c.timezone) << c.tz;
        EXPECT_EQ(clock.dstflag, c.dstflag) << c.tz;
        EXPECT_LT(clock.millitm, 1000) << c.tz;
        EXPECT_GE(clock.time, earliest) << c.tz;
        EXPECT_LE(clock.time, latest) << c.tz;
    }
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
