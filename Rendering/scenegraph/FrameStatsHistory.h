// The last 100 frames' statistics: five values a frame in a fixed ring.
// Users give the values their meaning (value 0 is the frame's drawing time
// in milliseconds); unfilled values are -1.
#pragma once

#include <array>
#include <cstdint>

namespace Ogre {

class FrameStatsHistory {
public:
    static constexpr int size = 100;
    using Entry = std::array<float, 5>;

    FrameStatsHistory() { reset(); }

    // Count 0, every value -1.
    void reset();
    // Copies the values into ring entry count() mod 100, then counts them.
    void push(float v0, float v1, float v2, float v3, float v4);
    // The entry of push number count() - 1 - k (k = 0 is the latest);
    // callers keep k below 100 and below count().
    Entry& recent(int k);
    const Entry& recent(int k) const;
    std::int32_t count() const { return count_; }
    // Ring entry i as stored (0..99).
    const Entry& entry(int i) const { return ring_[i]; }
    // The median of value 0 over the last n entries (the upper middle one
    // for even n); -1 when n > 99 or fewer than n entries were pushed.
    float median(int n) const;

private:
    std::int32_t count_ = 0;
    std::array<Entry, size> ring_;
};

}  // namespace Ogre
