/*
 * Keeps the ranges sorted, disjoint and never touching, so each insertion has to look only at the
 * two neighbours of the number.
 */
#include "transport/reliability/AckRangeList.h"

#include <algorithm>

namespace VNT {

void AckRangeList::Insert(std::uint32_t number) {
    // The first range that starts above the number.
    auto next = std::upper_bound(ranges.begin(), ranges.end(), number,
                                 [](std::uint32_t n, const Range& r) { return n < r.first; });
    // Widened to 64 bits so that adding 1 to 0xFFFFFFFF does not wrap to 0.
    const std::uint64_t n = number;
    if (next != ranges.begin()) {
        Range& previous = *(next - 1);
        if (n <= previous.last)
            return;
        if (std::uint64_t(previous.last) + 1 == n) {
            previous.last = number;
            // The number may close a gap: 4 between [1,3] and [5,9] gives [1,9].
            if (next != ranges.end() && std::uint64_t(next->first) == n + 1) {
                previous.last = next->last;
                ranges.erase(next);
            }
            return;
        }
    }
    if (next != ranges.end() && std::uint64_t(next->first) == n + 1) {
        next->first = number;
        return;
    }
    ranges.insert(next, Range{number, number});
}

void AckRangeList::RemoveFront(std::size_t count) {
    ranges.erase(ranges.begin(), ranges.begin() + std::ptrdiff_t(std::min(count, ranges.size())));
}

}  // namespace VNT
