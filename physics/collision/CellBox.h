// An inclusive range of integer broadphase cells at one level.
#pragma once

#include <cstdint>

namespace VNT {

struct CellBox {
    std::int32_t low[3] = {0, 0, 0};
    std::int32_t high[3] = {0, 0, 0};

    bool operator==(const CellBox& o) const {
        return low[0] == o.low[0] && low[1] == o.low[1] && low[2] == o.low[2] && high[0] == o.high[0] &&
               high[1] == o.high[1] && high[2] == o.high[2];
    }
    bool operator!=(const CellBox& o) const { return !(*this == o); }

    bool contains(std::int32_t x, std::int32_t y, std::int32_t z) const {
        return x >= low[0] && x <= high[0] && y >= low[1] && y <= high[1] && z >= low[2] && z <= high[2];
    }
    // Bounds inclusive.
    bool intersects(const CellBox& o) const {
        for (int a = 0; a < 3; ++a)
            if (high[a] < o.low[a] || o.high[a] < low[a])
                return false;
        return true;
    }
    // Number of cells covered (zero for an inverted range).
    std::int64_t count() const {
        std::int64_t n = 1;
        for (int a = 0; a < 3; ++a) {
            if (high[a] < low[a])
                return 0;
            n *= static_cast<std::int64_t>(high[a]) - low[a] + 1;
        }
        return n;
    }
};

// One broadphase cell at one level.
struct CellKey {
    std::int32_t level, x, y, z;
};

}  // namespace VNT
