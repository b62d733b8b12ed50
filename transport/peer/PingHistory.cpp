/*
 * Keeps accepted round trips in a ring and derives from them an average and an estimate of how far
 * the peer's clock is ahead.
 */
#include "transport/peer/PingHistory.h"

namespace VNT {

void PingHistory::Reset() {
    for (Sample& s : samples)
        s = Sample();
    nextIndex = 0;
    lowest = noSample;
}

bool PingHistory::Record(std::uint32_t t0, std::uint32_t t1, std::uint32_t now) {
    // A pong from the future (wrapped or forged) counts as a ping of 0.
    const std::uint32_t ping = std::int32_t(now - t0) > 0 ? now - t0 : 0;
    Sample& slot = samples[nextIndex];
    const std::uint32_t held = slot.pingMs;
    // With 100 held, 299 passes and 300 is refused; a refusal leaves nextIndex alone, so the next
    // ping is judged against the same slot.
    if (held != 0 && !(ping < 3 * held && ping < 1200))
        return false;
    slot.pingMs = std::uint16_t(ping);
    // With t0 = 1000, t1 = 5050 and now = 1100 this gives 4000, which is t1 less the midpoint
    // 1050. Halving each time first keeps their sum from overflowing.
    slot.clockDifferential = t1 - t0 / 2 - now / 2;
    if (lowest == noSample || ping < lowest)
        lowest = std::uint16_t(ping);
    nextIndex = (nextIndex + 1) % sampleCount;
    return true;
}

int PingHistory::Average() const {
    int sum = 0, n = 0;
    for (const Sample& s : samples) {
        // Slots fill from 0 upwards, so the first empty one ends the samples.
        if (s.pingMs == noSample)
            break;
        sum += s.pingMs;
        ++n;
    }
    return n == 0 ? -1 : sum / n;
}

std::uint32_t PingHistory::BestDifferential() const {
    std::uint32_t best = 0;
    std::uint16_t bestPing = noSample;
    for (const Sample& s : samples) {
        if (s.pingMs == noSample)
            break;
        // The shortest round trip leaves the least room for error in the midpoint.
        if (s.pingMs < bestPing) {
            bestPing = s.pingMs;
            best = s.clockDifferential;
        }
    }
    return best;
}

}  // namespace VNT
