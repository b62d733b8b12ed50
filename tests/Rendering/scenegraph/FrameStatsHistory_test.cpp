/*
 * Checks a ring of frame records through its public calls: times are pushed, then read back by
 * slot, by age or as a median. A slot never written reads -1, and so does a median that cannot be
 * formed.
 */
#include "Rendering/scenegraph/FrameStatsHistory.h"

#include <gtest/gtest.h>

namespace {

using Ogre::FrameStatsHistory;

void pushTimes(FrameStatsHistory& h, int from, int to) {
    for (int t = from; t <= to; ++t)
        h.push(float(t), -1, -1, -1, -1);
}

TEST(FrameStatsHistory, StartsEmptyWithEveryValueMinusOne) {
    FrameStatsHistory h;
    EXPECT_EQ(h.count(), 0);
    for (int i = 0; i < FrameStatsHistory::size; ++i)
        for (float v : h.entry(i))
            ASSERT_EQ(v, -1.0f) << "entry " << i;
}

TEST(FrameStatsHistory, MedianNeedsEnoughEntriesAndTakesTheUpperMiddle) {
    FrameStatsHistory h;
    pushTimes(h, 1, 19);
    EXPECT_EQ(h.median(20), -1.0f);
    h.push(20, -1, -1, -1, -1);
    // Sorted, 1..20 has two middle values, 10 and 11, and index 20 / 2 = 10 holds 11.
    EXPECT_EQ(h.median(20), 11.0f);
    EXPECT_EQ(h.median(5), 18.0f);  // 16..20
    EXPECT_EQ(h.median(100), -1.0f);
    EXPECT_EQ(h.median(0), -1.0f);
}

TEST(FrameStatsHistory, MedianSortsTheLastEntriesOnly) {
    FrameStatsHistory h;
    pushTimes(h, 1, 130);
    // The last 3 pushes are 128, 129, 130 whatever the older ones were.
    EXPECT_EQ(h.median(3), 129.0f);
    FrameStatsHistory unsorted;
    for (float t : {50.0f, 3.0f, 7.0f, 1.0f})
        unsorted.push(t, -1, -1, -1, -1);
    EXPECT_EQ(unsorted.median(4), 7.0f);
}

TEST(FrameStatsHistory, RecentWrapsAroundTheRing) {
    FrameStatsHistory h;
    pushTimes(h, 0, 149);
    EXPECT_EQ(h.count(), 150);
    // The count goes on past the 100 slots, so push 149 lands in slot 149 - 100 = 49 and the
    // oldest one left is 50.
    EXPECT_EQ(&h.recent(0), &h.entry(49));
    EXPECT_EQ(h.recent(0)[0], 149.0f);
    EXPECT_EQ(h.recent(99)[0], 50.0f);
    // The game window writes the frame time into the latest entry.
    h.recent(0)[0] = 12.5f;
    EXPECT_EQ(h.entry(49)[0], 12.5f);
}

}  // namespace
