#include "transport/net/TransportClock.h"

#include <gtest/gtest.h>

#include <thread>

using VNT::TransportClock;

TEST(TransportClock, ConvertsCounterTicksToMicroseconds) {
    TransportClock c;
    // 3 s and 1/3 s at 3 MHz.
    EXPECT_EQ(c.Advance(10000000, 3000000, 1000), 3333333u);
    // A counter near the top of its range does not overflow the conversion.
    TransportClock big;
    EXPECT_EQ(big.Advance(std::int64_t(1) << 62, 1000000000, 0),
              ((std::uint64_t(1) << 62) / 1000000000) * 1000000 +
                  ((std::uint64_t(1) << 62) % 1000000000) * 1000000 / 1000000000);
}

TEST(TransportClock, ForwardJumpIsReplacedByTheTickCount) {
    TransportClock c;
    const std::int64_t f = 1000000;  // counter in µs
    EXPECT_EQ(c.Advance(1000000, f, 500), 1000000u);
    // The counter jumps 5 s while the tick count moved 10 ms.
    EXPECT_EQ(c.Advance(6000000, f, 510), 1010000u);
    // Within 100 ms of the tick count the counter is believed.
    EXPECT_EQ(c.Advance(1060000, f, 560), 1060000u);
    // Going backwards is accepted as it is.
    EXPECT_EQ(c.Advance(1050000, f, 561), 1050000u);
}

TEST(TransportClock, ProcessClockMovesForwardOnEveryThread) {
    const std::uint64_t a = VNT::ClockUs();
    std::uint64_t fromThread = 0;
    std::thread([&] { fromThread = VNT::ClockUs(); }).join();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::uint64_t b = VNT::ClockUs();
    EXPECT_GE(fromThread, a);
    EXPECT_GE(b, fromThread + 1000);
    EXPECT_EQ(VNT::ClockMs(), std::uint32_t(VNT::ClockUs() / 1000));
}
