/*
 * Measures the time and processor cycles between tick and tock, and the rate at which tocks follow
 * each other. The calls must alternate, tick first. tock feeds each duration and rate through the
 * smoothing functions, and the shown rate follows the smoothed one in coarser steps so that a
 * display does not flicker.
 */
#include "V3D/Stopwatch.h"

#include "platform/win/CpuInfo.h"
#include "V3D/Assertions.h"
#include "V3D/System.h"

#include <algorithm>
#include <cmath>

namespace V3D {

namespace _internal {

double smoothedDuration(double smoothed, double duration) {
    // From 1.0, a duration of 1.4 moves the average to 1.02, while 3.0 is off by more than half
    // the larger value and replaces it.
    if (std::fabs(smoothed - duration) > std::max(duration, smoothed) / 2)
        return duration;
    return 0.95 * smoothed + 0.05 * duration;
}

double smoothedRate(double smoothed, double rate) {
    smoothed = 0.99 * smoothed + 0.01 * rate;
    // From 60, a rate of 61 gives 60.01; a rate of 70 is still more than 8 percent away after
    // blending and is taken at once.
    if (std::fabs(smoothed - rate) > 0.08 * std::max(rate, smoothed))
        smoothed = rate;
    return smoothed;
}

double shownRate(double shown, double smoothed, double rate) {
    if (shown == 0)
        return rate;
    if (smoothed <= 10) {
        // A shown 5.0 stays for a smoothed 5.3, but 5.83 is 0.83 away and shows as 5.8.
        if (std::fabs(shown - smoothed) > 0.75)
            return std::floor(10 * smoothed + 0.5) * 0.1;
    } else if (std::fabs(shown - smoothed) > 1.25) {
        return std::floor(smoothed + 0.5);
    }
    return shown;
}

}  // namespace _internal

Stopwatch::Stopwatch() {
    tick();
    tock();
    // The empty pair above measures the stopwatch's own cycles, which later tocks subtract.
    m_calibrationCycles = m_lastCycleCount;
}

void Stopwatch::tick() {
    const bool inBetween = m_inBetween;
    // The failure hook is given the expression as written: "! inBetween".
    // clang-format off
    V3D_CHECK(! inBetween, "Stopwatch::tick() called twice in a row.");
    // clang-format on
    m_inBetween = true;
    // The clock first and the counter last, so that the cycles cover as
    // little of the stopwatch's own work as possible.
    m_startTime = System::getLocalTime();
    m_cycleCount = win::readTimeStampCounter();
}

void Stopwatch::tock() {
    const std::uint64_t counter = win::readTimeStampCounter();
    const double now = System::getLocalTime();

    const std::uint64_t cycles = counter - m_cycleCount;
    // The member holds the start counter between tick and tock, and the raw elapsed cycles
    // afterwards.
    m_cycleCount = cycles;
    m_lastDuration = now - m_startTime;
    m_smoothDuration = _internal::smoothedDuration(m_smoothDuration, m_lastDuration);
    m_lastCycleCount = std::max<std::int64_t>(0, static_cast<std::int64_t>(cycles) - m_calibrationCycles);

    // -1 means no earlier tock, so there is no interval to take a rate from.
    if (m_lastTockTime != -1) {
        m_rate = 1 / (now - m_lastTockTime);
        m_smoothRate = _internal::smoothedRate(m_smoothRate, m_rate);
        m_shownRate = _internal::shownRate(m_shownRate, m_smoothRate, m_rate);
    }
    m_lastTockTime = now;

    const bool inBetween = m_inBetween;
    V3D_CHECK(inBetween, "Stopwatch::tock() called without matching tick.");
    m_inBetween = false;
}

}  // namespace V3D
