// Measures repeated intervals: tick begins one, tock ends it. Each tock gives
// the raw and smoothed duration, the rate of tocks per second (raw, smoothed
// and rounded for display) and the processor cycles spent between tick and
// tock, less the cost of an empty tick-tock.
#pragma once

#include <cstdint>

namespace V3D {

class Stopwatch {
public:
    // Makes one empty tick-tock and keeps its cycles as the calibration.
    Stopwatch();

    void tick();
    void tock();

    bool inBetween() const { return m_inBetween; }
    // At tick the time-stamp counter; after tock the cycles between them.
    std::uint64_t cycleCount() const { return m_cycleCount; }
    double startTime() const { return m_startTime; }
    // -1 until the first tock.
    double lastTockTime() const { return m_lastTockTime; }
    double lastDuration() const { return m_lastDuration; }
    // Cycles of the last interval less the calibration, never below 0.
    std::int64_t lastCycleCount() const { return m_lastCycleCount; }
    double rate() const { return m_rate; }
    double smoothRate() const { return m_smoothRate; }
    double shownRate() const { return m_shownRate; }
    double smoothDuration() const { return m_smoothDuration; }
    std::int64_t calibrationCycles() const { return m_calibrationCycles; }

private:
    bool m_inBetween = false;
    std::uint64_t m_cycleCount = 0;
    double m_startTime = 0;
    double m_lastTockTime = -1;
    double m_lastDuration = 0;
    std::int64_t m_lastCycleCount = 0;
    double m_rate = 0;
    double m_smoothRate = 0;
    double m_shownRate = 0;
    double m_smoothDuration = 0;
    std::int64_t m_calibrationCycles = 0;
};

namespace _internal {
// The smoothing rules of a tock, apart from the clocks.
double smoothedDuration(double smoothed, double duration);
double smoothedRate(double smoothed, double rate);
double shownRate(double shown, double smoothed, double rate);
}  // namespace _internal

}  // namespace V3D
