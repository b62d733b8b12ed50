/*
 * Places a number by its distance above the base; once the base has moved past a gap, a late
 * arrival for it counts as a duplicate.
 */
#include "transport/reliability/DuplicateWindow.h"

namespace VNT {

void DuplicateWindow::Reset() {
    base = 0;
    entries.clear();
}

DuplicateWindow::Result DuplicateWindow::Check(std::uint32_t number, std::uint64_t now) {
    // Wraps modulo 2^32: number 3 against base 5 gives 0xFFFFFFFE, so it lies behind.
    const std::uint32_t d = number - base;
    if (d == 0) {
        if (!entries.empty())
            entries.pop_front();
        ++base;
    } else if (d > 0x80000000u) {
        return Duplicate;
    } else if (d < entries.size()) {
        if (entries[d] == 0)
            return Duplicate;
        entries[d] = 0;
    } else {
        if (d > maximumGap)
            return TooFarAhead;
        // From base 10 with no entries, number 13 leaves gaps at 10, 11 and 12.
        entries.resize(d, now + gapLifetimeUs);
        entries.push_back(0);
    }
    // Received numbers leave at once, gaps once they expire.
    while (!entries.empty() && (entries.front() == 0 || entries.front() < now)) {
        entries.pop_front();
        ++base;
    }
    return New;
}

}  // namespace VNT
