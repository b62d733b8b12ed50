// The last five ping answers of one connection: each sample's round trip in
// ms (0xFFFF: no sample) and the clock differential it gave, written in a
// ring, with the lowest ping seen.
#pragma once

#include <cstdint>

namespace VNT {

class PingHistory {
public:
    static constexpr int sampleCount = 5;
    static constexpr std::uint16_t noSample = 0xFFFF;

    struct Sample {
        std::uint16_t pingMs = noSample;
        std::uint32_t clockDifferential = 0;
    };

    void Reset();
    // A pong carrying the ping's time t0 and the answerer's time t1, read at
    // now. The sample is stored (true) when the slot it goes to holds 0, or
    // when the ping is below 3 times what that slot holds and below 1200 ms.
    bool Record(std::uint32_t t0, std::uint32_t t1, std::uint32_t now);
    // The integer mean of the samples before the first empty one; -1 when
    // there is none.
    int Average() const;
    // The differential of the lowest ping among the samples before the first
    // empty one (the first of equal pings); 0 without samples.
    std::uint32_t BestDifferential() const;
    std::uint16_t Lowest() const { return lowest; }
    const Sample& At(int index) const { return samples[index]; }

private:
    Sample samples[sampleCount];
    int nextIndex = 0;
    std::uint16_t lowest = noSample;
};

}  // namespace VNT
