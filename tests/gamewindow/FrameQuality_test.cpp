/*
 * Checks how a quality pair steps with a frame-time error in seconds, and how an error sample is
 * handed over. The first two tests compare results of adaptQuality under open, fixed and mixed
 * bounds; the last drives FrameTimeError through store and take.
 */
#include "gamewindow/FrameQuality.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

TEST(FrameQuality, StepsByTheSlackAtTheThresholds) {
    FrameQualitySettings open;
    // The bounds default to 100, so the minimums are opened to let 50 and 40 move down.
    open.minShadingQuality = 0;
    open.minMeshDetail = 0;
    struct Case {
        double error;
        float shading;
        float detail;
    };
    const Case cases[] = {
        {-0.01, 50.0f, 40.0f},  // exactly -10 ms holds
        {0.002, 50.0f, 40.0f},  // exactly +2 ms holds
        {0.0, 50.0f, 40.0f},
        {-0.0101, 50.0f * 0.8f, 40.0f * 0.8f},                 // late: a fifth less
        {0.0021, 50.0f * 1.05f + 1.0f, 40.0f * 1.05f + 1.0f},  // spare: 5 % plus one
    };
    for (const Case& c : cases) {
        const Quality q = adaptQuality(Quality{50.0f, 40.0f}, c.error, open);
        EXPECT_FLOAT_EQ(q.shading, c.shading) << c.error;
        EXPECT_FLOAT_EQ(q.detail, c.detail) << c.error;
    }
}

TEST(FrameQuality, StaysWithinTheBounds) {
    FrameQualitySettings fixed;  // every bound 100
    for (double error : {-1.0, 1.0, 0.0})
        EXPECT_FLOAT_EQ(adaptQuality(Quality{100.0f, 100.0f}, error, fixed).shading, 100.0f) << error;
    FrameQualitySettings s;
    s.minShadingQuality = 20;
    s.maxShadingQuality = 60;
    s.minMeshDetail = 50;
    s.maxMeshDetail = 50;
    // Shading steps to 59 * 1.05 + 1 = 62.95 and is cut to 60; equal bounds pin detail at 50 from
    // either side.
    const Quality high = adaptQuality(Quality{59.0f, 10.0f}, 1.0, s);
    EXPECT_FLOAT_EQ(high.shading, 60.0f);
    EXPECT_FLOAT_EQ(high.detail, 50.0f);
    const Quality low = adaptQuality(Quality{21.0f, 90.0f}, -1.0, s);
    EXPECT_FLOAT_EQ(low.shading, 20.0f);
    EXPECT_FLOAT_EQ(low.detail, 50.0f);
}

TEST(FrameQuality, AnErrorSampleIsTakenOnce) {
    FrameTimeError error;
    EXPECT_EQ(error.take(), FrameTimeError::kNone);
    error.store(-0.5);
    error.store(0.25);
    // The later store replaced -0.5, and taking the sample empties it.
    EXPECT_EQ(error.take(), 0.25);
    EXPECT_EQ(error.take(), FrameTimeError::kNone);
}

}  // namespace
}  // namespace VNT
