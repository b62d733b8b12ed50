// The process-wide pseudo-random generator of the transport: the Mersenne
// twister MT19937, seeded from an odd seed with the multiplier 69069.
// Behind the encryptor's padding, the network simulator's jitter and the
// handshake's random numbers.
#pragma once

#include <cstdint>
#include <mutex>

namespace VNT {

class TransportRandom {
public:
    static constexpr int stateWords = 624;

    // State word 0 = seed | 1, each next word = the previous × 69069.
    void Seed(std::uint32_t seed);
    // The next tempered word; a generator never seeded is seeded with 4357.
    std::uint32_t Next();

    // The one generator of the process.
    static TransportRandom& Process();

private:
    void regenerate();

    std::mutex lock;  // the update thread and the owner's thread both draw
    std::uint32_t state[stateWords] = {};
    int left = -1;  // words left before the next regeneration; -1: never seeded
    int next = 0;
};

}  // namespace VNT
