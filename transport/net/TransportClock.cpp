#include "transport/net/TransportClock.h"

#include "platform/win/Clock.h"

#include <chrono>

namespace VNT {

namespace {

// The coarse system tick count in milliseconds.
std::uint32_t tickCount() {
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

std::uint64_t TransportClock::Advance(std::int64_t counter, std::int64_t counterFrequency, std::uint32_t tickMs) {
    std::lock_guard<std::mutex> hold(lock);
    return advanceLocked(counter, counterFrequency, tickMs);
}

std::uint64_t TransportClock::advanceLocked(std::int64_t counter, std::int64_t counterFrequency, std::uint32_t tickMs) {
    if (counterFrequency <= 0)
        counterFrequency = 1;
    const std::uint64_t c = std::uint64_t(counter < 0 ? 0 : counter);
    const std::uint64_t f = std::uint64_t(counterFrequency);
    // Split so that counter × 1000000 never overflows.
    std::uint64_t value = (c / f) * 1000000u + ((c % f) * 1000000u) / f;
    if (!started) {
        started = true;
        lastTickMs = tickMs;
    } else {
        const std::int64_t counterElapsedMs = (std::int64_t(value) - std::int64_t(lastValue)) / 1000;
        const std::uint32_t tickElapsedMs = tickMs - lastTickMs;
        if (counterElapsedMs >= (std::int64_t(1) << 32) || counterElapsedMs > std::int64_t(tickElapsedMs) + 100)
            value = lastValue + std::uint64_t(tickElapsedMs) * 1000u;
        lastTickMs = tickMs;
    }
    lastValue = value;
    return value;
}

TransportClock& TransportClock::Process() {
    static TransportClock clock;
    return clock;
}

std::uint64_t TransportClock::Read() {
    // Readings are taken under the lock, so that two threads reading at once
    // are ordered as their readings are. The frequency is read again every
    // 200 calls.
    std::lock_guard<std::mutex> hold(lock);
    if (calls++ % 200 == 0)
        win::QueryPerformanceFrequency(&frequency);
    std::int64_t counter = 0;
    win::QueryPerformanceCounter(&counter);
    return advanceLocked(counter, frequency, tickCount());
}

std::uint64_t ClockUs() { return TransportClock::Process().Read(); }

std::uint32_t ClockMs() { return std::uint32_t(ClockUs() / 1000u); }

}  // namespace VNT
