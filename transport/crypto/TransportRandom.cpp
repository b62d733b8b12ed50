/*
 * Hands out 32-bit pseudo-random words from a block that is refilled in place when used up;
 * seeding leaves the block marked as empty, so the next draw regenerates it first.
 */
#include "transport/crypto/TransportRandom.h"

namespace VNT {

namespace {
constexpr int M = 397;
constexpr std::uint32_t matrixA = 0x9908B0DFu;
constexpr std::uint32_t upperMask = 0x80000000u, lowerMask = 0x7FFFFFFFu;
}  // namespace

TransportRandom& TransportRandom::Process() {
    static TransportRandom random;
    return random;
}

void TransportRandom::Seed(std::uint32_t seed) {
    std::lock_guard<std::mutex> hold(lock);
    std::uint32_t x = seed | 1u;
    state[0] = x;
    for (int i = 1; i < stateWords; ++i)
        state[i] = x *= 69069u;
    left = 0;
    next = 0;
}

void TransportRandom::regenerate() {
    // Must run upwards: from i = 227 the index i + 397 wraps to words already renewed in this
    // pass.
    for (int i = 0; i < stateWords; ++i) {
        const std::uint32_t y = (state[i] & upperMask) | (state[(i + 1) % stateWords] & lowerMask);
        state[i] = state[(i + M) % stateWords] ^ (y >> 1) ^ ((y & 1u) ? matrixA : 0u);
    }
    left = stateWords;
    next = 0;
}

std::uint32_t TransportRandom::Next() {
    std::unique_lock<std::mutex> hold(lock);
    if (left < 0) {
        // Seed locks the same mutex, which is not recursive, so it must be free here.
        hold.unlock();
        Seed(4357);
        hold.lock();
    }
    if (left <= 0)
        regenerate();
    --left;
    std::uint32_t y = state[next++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

}  // namespace VNT
