// The delivery choices of every send.
#pragma once

#include <cstdint>

namespace VNT {

// Local only: each priority has its own send queue, a lower number first.
enum SendPriority : std::uint8_t {
    InternalPriority = 0,
    HighPriority = 1,
    MediumPriority = 2,
    LowPriority = 3,
    NumberOfPriorities = 4
};

// 3 bits on the wire.
enum SendReliability : std::uint8_t {
    Unreliable = 0,
    UnreliableSequenced = 1,
    Reliable = 2,
    ReliableOrdered = 3,
    ReliableSequenced = 4
};

constexpr int NumberOfOrderingChannels = 32;

inline bool isReliable(SendReliability r) { return r == Reliable || r == ReliableOrdered || r == ReliableSequenced; }
inline bool isSequenced(SendReliability r) { return r == UnreliableSequenced || r == ReliableSequenced; }
// The kinds that carry an ordering channel and index on the wire.
inline bool hasOrdering(SendReliability r) {
    return r == UnreliableSequenced || r == ReliableOrdered || r == ReliableSequenced;
}

}  // namespace VNT
