#include "transport/reliability/DuplicateWindow.h"

#include <gtest/gtest.h>

using VNT::DuplicateWindow;

TEST(DuplicateWindow, InOrderNumbersMoveTheBase) {
    DuplicateWindow w;
    const std::uint64_t now = 1000000;
    for (std::uint32_t n = 0; n < 5; ++n)
        EXPECT_EQ(w.Check(n, now), DuplicateWindow::New);
    EXPECT_EQ(w.Base(), 5u);
    EXPECT_EQ(w.Length(), 0u);
    EXPECT_EQ(w.Check(4, now), DuplicateWindow::Duplicate);  // one below the base
    EXPECT_EQ(w.Check(0, now), DuplicateWindow::Duplicate);
}

TEST(DuplicateWindow, GapsWaitSixtySeconds) {
    DuplicateWindow w;
    const std::uint64_t now = 1000000;
    EXPECT_EQ(w.Check(10, now), DuplicateWindow::New);
    EXPECT_EQ(w.Length(), 11u);  // 10 gaps and the received 10
    EXPECT_EQ(w.Check(10, now), DuplicateWindow::Duplicate);
    EXPECT_EQ(w.Check(3, now + 1), DuplicateWindow::New);
    EXPECT_EQ(w.Check(3, now + 2), DuplicateWindow::Duplicate);
    EXPECT_EQ(w.Check(0, now + 3), DuplicateWindow::New);
    EXPECT_EQ(w.Base(), 1u);
    // After 60 s the gaps are given up: a late number counts as a duplicate.
    EXPECT_EQ(w.Check(20, now + DuplicateWindow::gapLifetimeUs + 1), DuplicateWindow::New);
    EXPECT_EQ(w.Check(5, now + DuplicateWindow::gapLifetimeUs + 2), DuplicateWindow::Duplicate);
    EXPECT_GE(w.Base(), 11u);
}

// A number far ahead would otherwise open one gap entry per skipped number.
TEST(DuplicateWindow, FarAheadNumberIsNotTaken) {
    DuplicateWindow w;
    EXPECT_EQ(w.Check(DuplicateWindow::maximumGap + 1, 1000), DuplicateWindow::TooFarAhead);
    EXPECT_EQ(w.Length(), 0u);
    EXPECT_EQ(w.Check(0x7FFFFFFF, 1000), DuplicateWindow::TooFarAhead);
    EXPECT_EQ(w.Check(DuplicateWindow::maximumGap, 1000), DuplicateWindow::New);
    EXPECT_EQ(w.Length(), DuplicateWindow::maximumGap + 1);
}
