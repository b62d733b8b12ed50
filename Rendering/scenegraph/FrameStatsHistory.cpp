/*
 * Indexes a fixed ring by the running push count, so push 101 overwrites the first entry, and
 * takes the median from a sorted copy that leaves the ring's order alone.
 */
#include "Rendering/scenegraph/FrameStatsHistory.h"

#include <algorithm>
#include <vector>

namespace Ogre {

void FrameStatsHistory::reset() {
    count_ = 0;
    for (Entry& e : ring_)
        e.fill(-1.0f);
}

void FrameStatsHistory::push(float v0, float v1, float v2, float v3, float v4) {
    ring_[count_ % size] = Entry{v0, v1, v2, v3, v4};
    ++count_;
}

// After 250 pushes k = 0 reads slot 249 % 100 = 49 and k = 99 reads slot 50, the oldest kept.
FrameStatsHistory::Entry& FrameStatsHistory::recent(int k) { return ring_[(count_ - 1 - k) % size]; }

const FrameStatsHistory::Entry& FrameStatsHistory::recent(int k) const { return ring_[(count_ - 1 - k) % size]; }

float FrameStatsHistory::median(int n) const {
    if (n > 99 || n < 1 || count_ < n)
        return -1.0f;
    std::vector<float> times;
    times.reserve(n);
    for (int k = 0; k < n; ++k)
        times.push_back(recent(k)[0]);
    std::sort(times.begin(), times.end());
    return times[n / 2];
}

}  // namespace Ogre
