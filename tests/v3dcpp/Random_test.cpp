/*
 * Checks V3D::iRandom by deciding beforehand what the runtime's rand() will return. A helper runs
 * one generator step backwards to find the seed, the test plants that seed, and the next draw goes
 * through the scaling. The helper is tested against win::crt_rand on its own, because the scaling
 * table means nothing if the planted value does not arrive.
 */
#include "V3D/Random.h"

#include "platform/win/CRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

// Seed whose first rand() is the given value: the runtime's next state is
// seed * 214013 + 2531011 and rand() returns its bits 16..30.
unsigned seedForFirstRand(int value) {
    // 214013 is 5 mod 8, so its square is 1 mod 8 and the start is right in 3 bits. A round
    // doubles that (6, 12, 24, 48), so five rounds cover all 32.
    std::uint32_t inverse = 214013u;  // Newton's iteration for 1/214013 mod 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    // The bits outside 16..30 stay zero; rand() drops them, so their value does not matter.
    const std::uint32_t next = std::uint32_t(value) << 16;
    return (next - 2531011u) * inverse;
}

TEST(Random, SeedHelperControlsTheFirstDraw) {
    for (int value : {0, 1, 16383, 32766, 32767}) {
        win::crt_srand(seedForFirstRand(value));
        EXPECT_EQ(win::crt_rand(), value);
    }
}

TEST(Random, IRandomScalesTheRuntimeValue) {
    struct Case {
        int low, high, rand, expected;
    };
    const Case cases[] = {
        {0, 9, 32767, 9},  // the top value lands exactly on high + 1, then is capped
        {0, 9, 0, 0},
        {0, 9, 29490, 8},    // 29490 * 10 / 32767 = 8.9999
        {0, 9, 29491, 9},    // 9.0002
        {0, 31, 16383, 15},  // 15.9995
        {0, 31, 16384, 16},
        {0, 31, 32767, 31},
        {-3, 3, 0, -3},
        {-3, 3, 32767, 3},
        {-3, 3, 14043, 0},  // 14043 * 7 / 32767 is exactly 3
        {5, 5, 32767, 5},
        {5, 5, 12345, 5},
        {1, 6, 32767, 6},
        {0, 2147483646, 32767, 2147483646},
        {-2147483647 - 1, 2147483647, 0, -2147483647 - 1},
        {-2147483647 - 1, 2147483647, 32767, 2147483647},
    };
    for (const Case& c : cases) {
        // Reseeding per case makes the draw inside iRandom the first one after the seed.
        win::crt_srand(seedForFirstRand(c.rand));
        EXPECT_EQ(V3D::iRandom(c.low, c.high), c.expected) << c.low << ".." << c.high << " with rand() " << c.rand;
    }
}

TEST(Random, IRandomStaysInRangeAndReachesEveryValue) {
    win::crt_srand(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int r = V3D::iRandom(-2, 5);
        ASSERT_GE(r, -2);
        ASSERT_LE(r, 5);
        seen.insert(r);
    }
    // -2..5 holds eight values, both ends included.
    EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
