#include "transport/crypto/TransportRandom.h"

#include <gtest/gtest.h>

// Values of MT19937 with the state seeded as word 0 = seed | 1, each next
// word = previous × 69069, checked against an independent generator.
TEST(TransportRandom, FollowsTheMersenneTwisterSequence) {
    VNT::TransportRandom r;
    r.Seed(4357);
    const std::uint32_t first[5] = {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u};
    for (std::uint32_t v : first)
        EXPECT_EQ(r.Next(), v);

    r.Seed(12345);
    std::uint32_t values[1000];
    for (auto& v : values)
        v = r.Next();
    EXPECT_EQ(values[0], 2505241820u);
    EXPECT_EQ(values[623], 1787508212u);
    EXPECT_EQ(values[624], 994054667u);  // first of the second regeneration
    EXPECT_EQ(values[999], 3382046680u);
}

TEST(TransportRandom, UnseededStartsFrom4357AndEvenSeedsMatchOdd) {
    VNT::TransportRandom a, b;
    EXPECT_EQ(a.Next(), 3510405877u);
    b.Seed(4356);  // seed | 1 = 4357
    EXPECT_EQ(b.Next(), 3510405877u);
}
