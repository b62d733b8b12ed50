// Tells new message numbers from duplicates: one entry per number from the
// base upward, 0 once received, else the time after which the gap is given
// up. The gaps one far-ahead number may open are capped.
#pragma once

#include <cstdint>
#include <deque>

namespace VNT {

class DuplicateWindow {
public:
    enum Result { New, Duplicate, TooFarAhead };
    // Gaps are given up 60 s after they appear.
    static constexpr std::uint64_t gapLifetimeUs = 60000000;
    // A number more than this far above the base is not taken: its gaps
    // would cost memory without bound. The sender resends it later.
    static constexpr std::uint32_t maximumGap = 65536;

    Result Check(std::uint32_t number, std::uint64_t now);
    void Reset();
    std::uint32_t Base() const { return base; }
    std::size_t Length() const { return entries.size(); }

private:
    std::uint32_t base = 0;
    std::deque<std::uint64_t> entries;
};

}  // namespace VNT
