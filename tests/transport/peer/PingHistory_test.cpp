#include "transport/peer/PingHistory.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

// A pong of the given ping whose answerer's clock reads t1.
bool pong(PingHistory& h, std::uint32_t ping, std::uint32_t t1 = 0, std::uint32_t now = 100000) {
    return h.Record(now - ping, t1, now);
}

TEST(PingHistoryTest, SlowPongsAreNeverRecorded) {
    PingHistory h;
    EXPECT_FALSE(pong(h, 1500));
    EXPECT_FALSE(pong(h, 1200));
    EXPECT_EQ(h.Average(), -1);
    EXPECT_EQ(h.Lowest(), PingHistory::noSample);
    EXPECT_TRUE(pong(h, 1199));
}

TEST(PingHistoryTest, APongMoreThanThreeTimesTheSampleItReplacesIsDiscarded) {
    PingHistory h;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(pong(h, 100));
    EXPECT_FALSE(pong(h, 350));
    EXPECT_TRUE(pong(h, 250));
    EXPECT_EQ(h.At(0).pingMs, 250);
    EXPECT_EQ(h.Lowest(), 100);
}

TEST(PingHistoryTest, AverageCountsSamplesBeforeTheFirstEmptyOne) {
    PingHistory h;
    pong(h, 40);
    pong(h, 60);
    EXPECT_EQ(h.Average(), 50);
    EXPECT_EQ(h.Lowest(), 40);
}

TEST(PingHistoryTest, ClockDifferentialOfTheLowestPingWins) {
    PingHistory h;
    EXPECT_EQ(h.BestDifferential(), 0u);
    // t0 = 1000, now = 1100: differential = t1 - 500 - 550.
    ASSERT_TRUE(h.Record(1000, 5000, 1100));  // ping 100, differential 3950
    ASSERT_TRUE(h.Record(2000, 9000, 2040));  // ping 40, differential 9000 - 1000 - 1020
    ASSERT_TRUE(h.Record(3000, 1, 3040));     // ping 40 again: the first one wins
    EXPECT_EQ(h.BestDifferential(), 9000u - 1000u - 1020u);
    // Halves round down separately: 7/2 + 9/2 = 3 + 4.
    PingHistory odd;
    ASSERT_TRUE(odd.Record(7, 100, 9));
    EXPECT_EQ(odd.BestDifferential(), 100u - 3u - 4u);
}

TEST(PingHistoryTest, APongFromTheFutureCountsAsZero) {
    PingHistory h;
    ASSERT_TRUE(h.Record(5000, 0, 4000));
    EXPECT_EQ(h.At(0).pingMs, 0);
    // A held 0 lets any later sample replace it.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(pong(h, 10));
    EXPECT_TRUE(pong(h, 5000)) << "replaces the 0 at index 0";
}

}  // namespace
}  // namespace VNT
