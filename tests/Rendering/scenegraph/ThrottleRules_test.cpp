#include "Rendering/scenegraph/ThrottleRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ogre::ThrottleInput;

ThrottleInput slowFrames(float median, float latest, float visible, float drawn, int shown, int total, float pct,
                         int minimum) {
    ThrottleInput in;
    in.pushed = 100;
    in.median = median;
    in.latestTime = latest;
    in.latestVisible = visible;
    in.latestDrawn = drawn;
    in.visible = shown;
    in.total = total;
    in.percentage = pct;
    in.minimumDrawn = minimum;
    return in;
}

TEST(ThrottleRules, DrawCountFollowsTheFrameTimes) {
    struct Case {
        const char* what;
        ThrottleInput in;
        int expected;
    };
    const Case cases[] = {
        // o = trunc(0.25 x 1500) = 375 < 1540: the drawn count stays.
        {"fast, small gain", slowFrames(40, 42, 2000, 1500, 2000, 2000, 20, 650), 1500},
        // o = trunc(1.2 x 1500) = 1800 >= 1540: more are drawn.
        {"fast, large gain", slowFrames(20, 21, 2000, 1500, 2000, 2000, 20, 650), 1800},
        {"fast, large gain capped by the visible", slowFrames(20, 21, 2000, 1500, 1700, 2000, 20, 650), 1700},
        // Very slow: the share is below the minimum, which wins.
        {"slow with shadows", slowFrames(120, 118, 2000, 1500, 2000, 2000, 15, 600), 600},
        {"slow without shadows", slowFrames(120, 118, 2000, 1500, 2000, 2000, 20, 650), 650},
        {"slow, fewer visible than the minimum", slowFrames(120, 118, 2000, 1500, 500, 2000, 20, 650), 500},
        // A frame far from the median: back to the last drawn count.
        {"sudden change", slowFrames(40, 80, 2000, 1500, 2000, 2000, 20, 650), 1500},
        {"median not a number", slowFrames(0, 0, 2000, 1500, 2000, 2000, 20, 650), 1500},
        // Everything visible was drawn: no cut.
        {"nothing was cut", slowFrames(40, 41, 1500, 1500, 1800, 2000, 20, 650), 1800},
        // Between 50 and 100 ms: the sine ramp (g = 75: 1 - sin(pi/4) x 0.8).
        {"middle", slowFrames(75, 75, 4000, 4000, 5000, 5000, 20, 650), 1737},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ogre::throttleDrawCount(c.in), c.expected) << c.what;
}

TEST(ThrottleRules, NothingIsThrottledBeforeThirtyOneFrames) {
    ThrottleInput in = slowFrames(120, 118, 2000, 1500, 2000, 2000, 20, 650);
    for (int pushed : {0, 1, 30}) {
        in.pushed = pushed;
        EXPECT_EQ(Ogre::throttleDrawCount(in), 2000) << pushed;
    }
    in.pushed = 31;
    EXPECT_EQ(Ogre::throttleDrawCount(in), 650);
}

TEST(ThrottleRules, CasterLevelsAdmitPriorities) {
    struct Case {
        float priority;
        int level;
        bool allowed;
    };
    const Case cases[] = {{0, 0, false}, {0.5f, 0, false}, {1, 0, true},    {0, 1, false}, {0.5f, 1, true},
                          {1, 1, true},  {0, 2, true},     {0.5f, 2, true}, {1, 2, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Ogre::casterPriorityAllowed(c.priority, c.level), c.allowed) << c.priority << " at " << c.level;
}

TEST(ThrottleRules, CasterLimitKeepsTheDrawnShare) {
    // Few drawn and many casters: the limit applies, at least 1000 - drawn.
    std::vector<float> keys(3000, 5.0f);
    EXPECT_EQ(Ogre::casterLimit(keys, 2000, 300), 700u);
    // A near priority-1 caster first: the share of 3000 x 0.3 is kept.
    std::vector<float> ranked = keys;
    ranked[0] = -1000000.0f;
    EXPECT_EQ(Ogre::casterLimit(ranked, 4000, 1200), 900u);
    // Leading keys of 1 and more raise the target; twice the drawn count
    // bounds it.
    EXPECT_EQ(Ogre::casterLimit(keys, 4000, 1200), 2400u);
    // Every visible one drawn and few casters: the whole list.
    std::vector<float> few(100, 5.0f);
    EXPECT_EQ(Ogre::casterLimit(few, 2000, 2000), 100u);
    EXPECT_EQ(Ogre::casterLimit(few, 2000, 300), 100u);
}

}  // namespace
