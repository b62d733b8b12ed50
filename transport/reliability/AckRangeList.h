// The received reliable message numbers not yet acknowledged, as sorted,
// disjoint, merged ranges [first, last].
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VNT {

class AckRangeList {
public:
    struct Range {
        std::uint32_t first, last;
    };

    // Adds a number: nothing when a range covers it, else it extends the
    // range it touches (merging two that then meet) or becomes a new range.
    void Insert(std::uint32_t number);
    bool Empty() const { return ranges.empty(); }
    std::size_t Size() const { return ranges.size(); }
    const Range& operator[](std::size_t i) const { return ranges[i]; }
    void RemoveFront(std::size_t count);
    void Clear() { ranges.clear(); }

private:
    std::vector<Range> ranges;
};

}  // namespace VNT
