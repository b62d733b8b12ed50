// The transport clock: 64-bit microseconds from the high-resolution counter,
// guarded against forward jumps by the coarse millisecond tick count. Every
// time stamp, timeout and ping of the transport uses it.
#pragma once

#include <cstdint>
#include <mutex>

namespace VNT {

// Microseconds of the process-wide transport clock.
std::uint64_t ClockUs();
// ClockUs() / 1000 as a 32-bit millisecond time (wraps after about 49.7
// days; ms times are compared by unsigned difference).
std::uint32_t ClockMs();
// Whether the millisecond time a is later than b, across the wrap.
inline bool LaterMs(std::uint32_t a, std::uint32_t b) { return std::int32_t(a - b) > 0; }

// The clock's state and its jump guard, apart from the sources it reads so
// that the guard can be driven with chosen readings.
class TransportClock {
public:
    // Microseconds for one reading: the counter and its frequency, and the
    // tick count in milliseconds taken at the same moment.
    std::uint64_t Advance(std::int64_t counter, std::int64_t frequency, std::uint32_t tickMs);

    // The process-wide clock, reading the system's counter and tick count.
    static TransportClock& Process();
    std::uint64_t Read();

private:
    std::uint64_t advanceLocked(std::int64_t counter, std::int64_t frequency, std::uint32_t tickMs);

    std::mutex lock;
    bool started = false;
    std::uint32_t calls = 0;
    std::int64_t frequency = 0;
    std::uint32_t lastTickMs = 0;
    std::uint64_t lastValue = 0;
};

}  // namespace VNT
